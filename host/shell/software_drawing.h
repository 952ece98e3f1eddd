#pragma once
// Where OpenGL is only emulated on the processor (llvmpipe and the like: virtual machines,
// remote desktops, no graphics driver), the web view is drawn in software instead. Emulated GL
// costs more than plain software drawing, on the UI thread that also serves the page's calls,
// and its compiler and buffers take tens of megabytes. With hardware OpenGL nothing changes.

namespace tolve {

// Chooses software drawing when OpenGL is emulated or missing, unless the user chose a Qt Quick
// backend. Call after the application object is made and before any web view or profile.
void drawInSoftwareWithoutHardwareOpenGl();

}  // namespace tolve
