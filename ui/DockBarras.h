#pragma once
// The dock along the top of the main window that holds the tool bars. The bars stand side by
// side in the order they were added and wrap onto further rows when the window is too narrow
// for them, so no bar ever hides its controls behind an overflow button.
//
// A bar keeps its place while its View > Toolbars item is checked, also while the active page
// hides it: switching pages never moves the other bars or changes the dock's height.

#include <QWidget>

class QAction;
class QToolBar;

namespace lumetra {

class DockBarras : public QWidget {
    Q_OBJECT
public:
    explicit DockBarras(QWidget* parent = nullptr);

    // Places `barra` after the bars added before it; it holds its place while `item` is checked.
    void Anyade(QToolBar* barra, QAction* item);

private:
    void GuardaSitio(QToolBar* barra, bool guarda);
};

}  // namespace lumetra
