import { createRoot } from "react-dom/client";
import * as bridge from "./bridge";
import "./styles/index.css";
import App from "./views/App";

// The bridge on the window, for the web engine's developer tools and the end-to-end suite, which
// reach the host exactly as the page does.
Object.assign(window, { tolve: bridge });

createRoot(document.getElementById("root")!).render(<App />);
