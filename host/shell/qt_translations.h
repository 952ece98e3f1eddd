#pragma once
// The native dialogs' own texts (buttons, labels of the file dialogs) in the program's language.

class QCoreApplication;

namespace tolve {

// Makes Simplified Chinese (zh_CN) the program's locale, so that the native dialogs and the web
// view's formatting of numbers and times follow it, and loads Qt's own translations for it.
// Missing translation files leave the dialogs in English; nothing fails.
void useProgramLocale(QCoreApplication& app);

}  // namespace tolve
