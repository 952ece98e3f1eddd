#pragma once

namespace tolve {

class FileWatch;
class HostBridge;
class MainWindow;

// Sends the window's focus changes ("focus": true/false), file drags ("drag-drop":
// {type, paths}) and the end of a print, done or cancelled ("print-over": null), to the page.
void forwardWindowEvents(MainWindow& window, HostBridge& bridge);

// Sends the path of a watched file that changed on disk ("file-changed": path) to the page.
void forwardFileChanges(FileWatch& watch, HostBridge& bridge);

}  // namespace tolve
