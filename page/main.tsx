import { createRoot } from "react-dom/client";
import * as bridge from "./bridge";
import { exportJob, runExportJob } from "./export/command_line_export";
import "./styles/index.css";
import App from "./views/App";

// The bridge on the window, for the web engine's developer tools and the end-to-end suite, which
// reach the host exactly as the page does.
Object.assign(window, { tolve: bridge });

// Loaded without a window to export a file from the command line: the views are never shown.
const job = exportJob();
if (job) void runExportJob(job);
else createRoot(document.getElementById("root")!).render(<App />);
