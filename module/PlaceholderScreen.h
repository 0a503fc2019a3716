#pragma once

#include <QWidget>

class QLabel;

// Stands in for the request list screen until the purchase screens are built: a window with the
// list screen's caption, so the host's whole road (load, DBSync, open, close, LibExit) runs.
class PlaceholderScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderScreen(QWidget *owner = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    QLabel *m_text = nullptr;
};
