/*
 * Loads translation catalogues for a locale and installs them into the application: the program's
 * own from the resources, and the toolkit's from its installation. A catalogue that does not load
 * is discarded and nothing is installed for it.
 */
#include "app/unitTranslations.h"

#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace kestrix {

namespace {

void InstallCatalogue(QCoreApplication& application, const QLocale& locale, const QString& name,
                      const QString& folder)
{
    auto catalogue = std::make_unique<QTranslator>();
    // Tries names built from the locale's UI languages, such as kestrix_de_DE and then kestrix_de,
    // and fails when none exists.
    if (!catalogue->load(locale, name, QStringLiteral("_"), folder)) {
        return;
    }
    // Parented to the application so that it is freed with it; release hands the ownership over.
    catalogue->setParent(&application);
    QCoreApplication::installTranslator(catalogue.release());
}

}  // namespace

void InstallTranslations(QCoreApplication& application, const QLocale& locale)
{
    // The program's own travels inside it, so a copy run from anywhere speaks the language.
    InstallCatalogue(application, locale, QStringLiteral("kestrix"), QStringLiteral(":/i18n"));
    InstallCatalogue(application, locale, QStringLiteral("qtbase"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace kestrix
