#include "errors/U_Erro.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <memory>

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

QPointer<TF_Erro> F_Erro;

namespace {

constexpr int FormWidth = 479;
constexpr int FormHeight = 208;
constexpr int Margin = 12;
constexpr int IconSize = 48;
constexpr int IconLeft = 16;
constexpr int IconTop = 24;
constexpr int MemoLeft = 80;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 28;
constexpr char AccountingMarker[] = "CTB_ONLINE";
constexpr QColor Navy(0, 0, 128);
constexpr QColor Background(255, 255, 255);
constexpr QColor BackgroundShade(226, 234, 246);

QString messageOf(const std::exception &error)
{
    if (const auto *engineError = dynamic_cast<const dbe::Error *>(&error))
        return engineError->message();
    return QString::fromUtf8(error.what());
}

// White with a light band at the bottom where the button sits.
QPixmap backgroundPicture()
{
    QPixmap picture(FormWidth, FormHeight);
    picture.fill(Background);
    QPainter painter(&picture);
    QLinearGradient band(0, FormHeight - 2 * ButtonHeight, 0, FormHeight);
    band.setColorAt(0, Background);
    band.setColorAt(1, BackgroundShade);
    painter.fillRect(0, FormHeight - 2 * ButtonHeight, FormWidth, 2 * ButtonHeight, band);
    painter.setPen(BackgroundShade.darker(120));
    painter.drawRect(0, 0, FormWidth - 1, FormHeight - 1);
    return picture;
}

} // namespace

TF_Erro::TF_Erro(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setFixedSize(FormWidth, FormHeight);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Background);
    setPalette(background);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, FormWidth, FormHeight);
    Image1->setPixmap(backgroundPicture());
    Image1->lower();

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(IconLeft, IconTop, IconSize, IconSize);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(IconSize, IconSize));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(MemoLeft, Margin, FormWidth - MemoLeft - Margin,
                       FormHeight - 3 * Margin - ButtonHeight);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette memoColours = Memo1->palette();
    memoColours.setColor(QPalette::Text, Navy);
    memoColours.setColor(QPalette::Base, Background);
    Memo1->setPalette(memoColours);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(FormWidth - Margin - ButtonWidth, FormHeight - Margin - ButtonHeight,
                              ButtonWidth, ButtonHeight);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setAutoRaise(true);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette buttonColours = SpeedButton1->palette();
    buttonColours.setColor(QPalette::ButtonText, Navy);
    SpeedButton1->setPalette(buttonColours);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QString());
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QString());
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Enter (either key) closes the dialog wherever the focus is inside it.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Fechar1);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { PopupMenu1->exec(Memo1->viewport()->mapToGlobal(position)); });

    setTabOrder(Memo1, SpeedButton1);
    retranslateUi();
}

void TF_Erro::retranslateUi()
{
    setWindowTitle(tr("Mensagem"));
    setAccessibleName(tr("Mensagem"));
    Memo1->setAccessibleName(tr("Mensagem"));
    SpeedButton1->setText(tr("&OK"));
    SpeedButton1->setAccessibleName(tr("OK"));
    Copiarinformaestcnicas1->setText(tr("Copiar informações técnicas"));
    Fechar1->setText(tr("Fechar"));
}

void TF_Erro::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TF_Erro::showEvent(QShowEvent *event)
{
    // Centred on the screen, whatever window owns the dialog.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    Memo1->setFocus();
    QDialog::showEvent(event);
}

void TF_Erro::Translate(QObject *Sender, const std::exception &E)
{
    Q_UNUSED(Sender)
    const QString message = messageOf(E);
    // The list is created under the dialog's owner, the module's application window.
    if (message.contains(QLatin1String(AccountingMarker), Qt::CaseSensitive)
        && ProcessaInconsistenciasContabeis(parentWidget()))
        return;
    mostraMensagem(message);
}

void TF_Erro::mostraMensagem(const QString &message)
{
    sMensagemTecnica = message;
    {
        auto query = std::make_unique<dbe::Query>(this);
        query->setDatabaseName(QStringLiteral("Data_Base"));
        query->setSql(QStringLiteral("select durvo.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        query->paramByName(QStringLiteral("1")).setAsString(message);
        query->open();
        // A null result leaves the memo empty; the dialog still shows.
        Memo1->setPlainText(query->isEmpty() ? QString() : query->fieldByName(QStringLiteral("mensagem")).asString());
    }
    exec();
}

void TF_Erro::SpeedButton1Click()
{
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    const QStringList lines{
        QStringLiteral("****** Mensagem Exibida ******"),
        Memo1->toPlainText(),
        QString(),
        QStringLiteral("****** Mensagem Técnica ******"),
        sMensagemTecnica,
    };
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}
