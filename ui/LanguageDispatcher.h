#pragma once

#include <QObject>
#include <QStringList>

class QTranslator;

namespace ui {

// The language dispatcher of the module: languages 1 Portuguese (source texts), 2 Spanish,
// 3 English. Changing the active language installs the translation and re-translates every
// open form (each form handles QEvent::LanguageChange by calling its retranslate function).
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject *parent = nullptr);
    ~LanguageDispatcher() override;

    QStringList languages() const { return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}; }
    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int language);   // out-of-range values choose 1

    static LanguageDispatcher *instance();  // the module's dispatcher (siLangDispatcher_Main)

Q_SIGNALS:
    void languageChanged(int language);

private:
    int m_active = 1;
    QTranslator *m_translator = nullptr;
};

} // namespace ui
