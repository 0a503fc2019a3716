#include "ui/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <algorithm>

namespace ui {

namespace {

constexpr char TranslationFolder[] = ":/i18n";

QPointer<LanguageDispatcher> s_instance;

QString suffixOf(int language)
{
    switch (language) {
    case LanguageDispatcher::Spanish: return QStringLiteral("_es.qm");
    case LanguageDispatcher::English: return QStringLiteral("_en.qm");
    default: return {};
    }
}

// Qt's own texts (the file dialog's "Look in", "File name", "Cancel", standard buttons) come from
// Qt's catalogue of the language; English is Qt's own.
QString qtCatalogueOf(int language)
{
    switch (language) {
    case LanguageDispatcher::Portuguese: return QStringLiteral("qtbase_pt_BR");
    case LanguageDispatcher::Spanish: return QStringLiteral("qtbase_es");
    default: return {};
    }
}

// Qt's translations folder, else a "translations" folder beside the executable.
QStringList qtCatalogueFolders()
{
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
}

QString unescape(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            result.append(next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next);
        } else {
            result.append(text.at(i));
        }
    }
    return result;
}

} // namespace

LanguageDispatcher::LanguageDispatcher(QObject *parent)
    : QObject(parent)
    , m_previousInstance(s_instance)
{
    s_instance = this;
}

LanguageDispatcher::~LanguageDispatcher()
{
    // The translations live in the module's resources: they must not outlive the module.
    removeTranslators();
    if (s_instance == this || !s_instance)
        s_instance = m_previousInstance;
}

LanguageDispatcher *LanguageDispatcher::instance()
{
    if (!s_instance)
        new LanguageDispatcher(QCoreApplication::instance());
    return s_instance;
}

void LanguageDispatcher::removeTranslators()
{
    for (QTranslator *translator : std::as_const(m_translators)) {
        // A dispatcher the application owns goes after the application object itself.
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    m_translators.clear();
    m_translator = nullptr;
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language < Portuguese || language > English)
        language = Portuguese;
    // Qt's own texts follow the language too, Portuguese ones included: the first choice of the
    // starting language installs them (nothing is installed before a language is chosen).
    if (language == m_active && !m_translators.isEmpty())
        return;

    removeTranslators();
    m_active = language;
    if (const QString catalogue = qtCatalogueOf(language); !catalogue.isEmpty()) {
        auto *translator = new QTranslator;
        const QStringList folders = qtCatalogueFolders();
        const bool loaded = std::any_of(folders.cbegin(), folders.cend(),
                                        [&](const QString &folder) { return translator->load(catalogue, folder); });
        if (loaded && QCoreApplication::installTranslator(translator)) {
            m_translators.append(translator);
        } else {
            qWarning("Qt's translation %s could not be loaded", qPrintable(catalogue));
            delete translator;
        }
    }
    const QString suffix = suffixOf(language);
    if (!suffix.isEmpty()) {
        const QDir folder(QString::fromLatin1(TranslationFolder));
        const QStringList files = folder.entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name);
        const qsizetype firstFile = m_translators.size();   // after Qt's own
        for (const QString &file : files) {
            auto *translator = new QTranslator;
            if (translator->load(folder.filePath(file)) && QCoreApplication::installTranslator(translator)) {
                m_translators.append(translator);
            } else {
                qWarning("Translation %s could not be loaded", qPrintable(file));
                delete translator;
            }
        }
        m_translator = m_translators.value(firstFile);
    }
    // Installing or removing a translator posts LanguageChange to every window; delivering them
    // now means every open form speaks the new language when this call returns. The signal is
    // for objects that are not widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    Q_EMIT languageChanged(m_active);
}

GridLocalizer &GridLocalizer::instance()
{
    static GridLocalizer localizer;
    return localizer;
}

bool GridLocalizer::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    QStringList languages;
    QList<QHash<QString, QString>> texts;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            languages.append(line.mid(1, line.size() - 2).trimmed());
            texts.append(QHash<QString, QString>());
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || texts.isEmpty())
            continue;
        texts.last().insert(line.left(equals).trimmed(), unescape(line.mid(equals + 1).trimmed()));
    }
    m_languages = languages;
    m_texts = texts;
    m_activeIndex = -1;
    m_active = false;
    return true;
}

bool GridLocalizer::activate(int languageIndex)
{
    if (languageIndex < 0 || languageIndex >= m_texts.size())
        return false;
    m_activeIndex = languageIndex;
    m_active = true;
    return true;
}

void GridLocalizer::clear()
{
    m_languages.clear();
    m_texts.clear();
    m_activeIndex = -1;
    m_active = false;
}

QString GridLocalizer::text(const QString &identifier, const QString &builtIn) const
{
    if (!m_active)
        return builtIn;
    return m_texts.at(m_activeIndex).value(identifier, builtIn);
}

} // namespace ui
