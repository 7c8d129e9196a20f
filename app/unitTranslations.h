#pragma once

class QCoreApplication;
class QLocale;

namespace kestrix {

// Puts the window's catalogue for locale and the toolkit's own (the standard dialogs' buttons)
// into application, each where there is one; English, the language of the code, needs none.
// The catalogues live as long as application.
void InstallTranslations(QCoreApplication& application, const QLocale& locale);

}  // namespace kestrix
