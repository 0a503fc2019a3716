#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The error dialog: every error that escapes an event handler ends here (Translate is the
// application exception handler once DBSync installed it). The database turns the technical
// message into the text shown; the technical message stays available for copying.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *owner = nullptr);

    // The application exception handler. Sender is the object whose handler failed (may be
    // null). A failure of the translation query propagates; the dialog is then not shown.
    // A message carrying the marker "CTB_ONLINE" (in capitals) is an accounting posting that
    // failed inside the database: its inconsistencies are listed instead. With none to list,
    // the error is shown like any other, so the failure never passes for a success.
    void Translate(QObject *Sender, const std::exception &E);

    void SpeedButton1Click();                // "&OK" and "Fechar": close with the OK result
    void Copiarinformaestcnicas1Click();     // shown and technical message to the clipboard

    QLabel *Image1 = nullptr;            // background picture
    QLabel *Image2 = nullptr;            // icon
    QToolButton *SpeedButton1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

    QString sMensagemTecnica;            // technical message of the last error shown

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retranslateUi();
    void mostraMensagem(const QString &message);   // the database's text for it, modally
};

extern QPointer<TF_Erro> F_Erro;
