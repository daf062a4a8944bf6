#pragma once
// The dock along the top of the main window that holds the tool bars. The bars stand side by
// side in the order they were added and wrap onto further rows when the window is too narrow
// for them, so no bar ever hides its controls behind an overflow button.

#include <QWidget>

class QToolBar;

namespace lumetra {

class DockBarras : public QWidget {
    Q_OBJECT
public:
    explicit DockBarras(QWidget* parent = nullptr);

    // Places `barra` after the bars added before it.
    void Anyade(QToolBar* barra);
};

}  // namespace lumetra
