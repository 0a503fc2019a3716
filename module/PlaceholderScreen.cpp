/*
 * Shows the caption centred in an otherwise empty window; the texts are set in one method, so
 * construction and a language change at run time give the same result.
 */
#include "PlaceholderScreen.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int InitialWidth = 800;
constexpr int InitialHeight = 500;
}

PlaceholderScreen::PlaceholderScreen(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("F_SolicitacaoCompraLote"));
    resize(InitialWidth, InitialHeight);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setFocusPolicy(Qt::StrongFocus);   // so a screen reader reaches it by keyboard
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    // Runs last because it writes to m_text, which is null until the label is created above.
    retranslateUi();
}

void PlaceholderScreen::retranslateUi()
{
    setWindowTitle(tr("Solicitação de Compra"));
    m_text->setText(tr("Solicitação de Compra"));
    m_text->setAccessibleName(windowTitle());
}

void PlaceholderScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
