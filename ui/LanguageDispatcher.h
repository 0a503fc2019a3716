#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTranslator;

namespace ui {

// The language dispatcher of the module: languages 1 Portuguese (source texts), 2 Spanish,
// 3 English. Changing the active language installs the translation and re-translates every
// open form (each form handles QEvent::LanguageChange by calling its retranslate function).
//
// Translations are the compiled .ts files of the translations/ folder, embedded as resources
// under ":/i18n/" and named <anything>_es.qm / <anything>_en.qm; every file of the language is
// installed. A text a language does not translate shows in Portuguese.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject *parent = nullptr);
    ~LanguageDispatcher() override;

    QStringList languages() const { return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}; }
    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int language);   // out-of-range values choose 1

    // The module's dispatcher (siLangDispatcher_Main): the most recently created one that is
    // still alive; when none exists, one owned by the application is created.
    static LanguageDispatcher *instance();

Q_SIGNALS:
    void languageChanged(int language);

private:
    void removeTranslators();

    int m_active = 1;
    QTranslator *m_translator = nullptr;     // first file of the active language
    QList<QTranslator *> m_translators;      // all files of the active language
    QPointer<LanguageDispatcher> m_previousInstance;
};

// The grid controls' own texts (empty-grid text, group-by box, filter and footer captions...),
// replaceable by the optional localizer file "traducaodevexpress.ini". The file is ours:
//
//   ; comment
//   [Portuguese]
//   GridNoDataInfoText=<Sem dados para exibir>
//   [Spanish]
//   GridNoDataInfoText=<No hay datos para mostrar>
//
// Each [section] defines one language, in file order, counted from 0; each line of a section is
// IDENTIFIER=text (UTF-8, blanks around both ignored; "\n" stands for a line break, "\\" for a
// backslash). The identifiers are the ones the grid asks for through text(); unknown
// identifiers are ignored.
class GridLocalizer
{
public:
    static GridLocalizer &instance();

    // Reads the file; false (and nothing changed) when it is missing or unreadable.
    bool loadFromFile(const QString &path);
    QStringList languages() const { return m_languages; }
    // Chooses the language by its index in the file (0-based) and activates the localizer.
    bool activate(int languageIndex);
    bool isActive() const { return m_active; }
    void clear();                           // back to the built-in texts

    // The text of the active language for an identifier, or builtIn when none replaces it.
    QString text(const QString &identifier, const QString &builtIn) const;

private:
    QStringList m_languages;
    QList<QHash<QString, QString>> m_texts;
    int m_activeIndex = -1;
    bool m_active = false;
};

} // namespace ui
