#pragma once

class QFrame;
class QWidget;

namespace ui {
class ToolBar;
}

namespace framework {

// The white strip at the top of every screen: a thin top margin, the toolbar (buttons 70 × 26)
// and a bevel line under it.
struct ToolbarStrip
{
    QWidget *panel = nullptr;       // Panel_ToolBar
    QWidget *topMargin = nullptr;   // Panel_TopToolBar
    ui::ToolBar *toolBar = nullptr; // ToolBar1
    QFrame *bevel = nullptr;        // Bevel_Panel
};

ToolbarStrip createToolbarStrip(QWidget *parent);

} // namespace framework
