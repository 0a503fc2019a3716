#include "framework/ToolbarStrip.h"

#include <QFrame>
#include <QVBoxLayout>

#include "ui/Actions.h"

namespace framework {

namespace {
constexpr int TopMarginHeight = 5;
constexpr int BevelHeight = 3;
const QSize ToolButtonSize(70, 26);
}

ToolbarStrip createToolbarStrip(QWidget *parent)
{
    ToolbarStrip strip;
    strip.panel = new QWidget(parent);
    strip.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    strip.panel->setAutoFillBackground(true);
    QPalette white = strip.panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip.panel->setPalette(white);
    auto *layout = new QVBoxLayout(strip.panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    strip.topMargin = new QWidget(strip.panel);
    strip.topMargin->setObjectName(QStringLiteral("Panel_TopToolBar"));
    strip.topMargin->setFixedHeight(TopMarginHeight);
    layout->addWidget(strip.topMargin);

    strip.toolBar = new ui::ToolBar(strip.panel, ToolButtonSize);
    strip.toolBar->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(strip.toolBar);

    strip.bevel = new QFrame(strip.panel);
    strip.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    strip.bevel->setFrameShape(QFrame::HLine);
    strip.bevel->setFrameShadow(QFrame::Sunken);
    strip.bevel->setFixedHeight(BevelHeight);
    layout->addWidget(strip.bevel);
    return strip;
}

} // namespace framework
