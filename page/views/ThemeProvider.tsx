// The colour theme for every view: its value and its toggle.
import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useState, type ReactNode } from "react";
import { applyTheme, otherTheme, readTheme, type Theme } from "../workspace/theme";

interface ThemeScope {
  theme: Theme;
  toggleTheme(): void;
}

const ThemeContext = createContext<ThemeScope | null>(null);

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setTheme] = useState<Theme>(() => readTheme(localStorage));
  // A layout effect runs before the browser paints, so no frame shows the old theme.
  useLayoutEffect(() => applyTheme(theme, document.documentElement, localStorage), [theme]);
  const toggleTheme = useCallback(() => setTheme(otherTheme), []);
  const scope = useMemo(() => ({ theme, toggleTheme }), [theme, toggleTheme]);
  return <ThemeContext.Provider value={scope}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeScope {
  const scope = useContext(ThemeContext);
  if (!scope) throw new Error("useTheme outside ThemeProvider");
  return scope;
}
