#pragma once

#include <QDialog>
#include <QVBoxLayout>

class QAction;
class QFrame;
class QMenu;


namespace ui {
class DataGrid;
class KeyPreview;
class SpeedButton;
class ToolBar;
}

// The toolbar strip every small screen starts from; no behaviour of its own.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QWidget *Panel_ToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    ui::ToolBar *ToolBar1 = nullptr;
    QWidget *Panel_Separator_1 = nullptr;

    // The client area under the toolbar, where a derived screen puts its controls.
    QWidget *ClientArea = nullptr;
    QVBoxLayout *ClientLayout = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    virtual void retranslateUi();
};

// A window whose only fixed command closes it: Esc closes, Enter moves between fields. The form
// sees keys before its controls.
//
// FormCreate runs from the constructor and FormDestroy from the destructor; a derived screen
// that replaces them calls its own from its constructor and destructor, base version first.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    ui::SpeedButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormDestroy();
    virtual void FormKeyPress(QKeyEvent *event);
    virtual void B_SairClick();
    virtual void Sair1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void retranslateUi() override;

private:
    ui::KeyPreview *m_keyPreview = nullptr;
};
