#pragma once

namespace tolve {

class HostBridge;
class MainWindow;

// Sends the window's focus changes ("focus": true/false) and file drags ("drag-drop":
// {type, paths}) to the page.
void forwardWindowEvents(MainWindow& window, HostBridge& bridge);

}  // namespace tolve
