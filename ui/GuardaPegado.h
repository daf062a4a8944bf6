#pragma once
// Keeps a paste out of the program's text boxes while the clipboard holds no text. With no
// clipboard owner (a fresh X session), this Qt's text box dies when Ctrl+V, Shift+Insert or a
// middle click pastes into it; with nothing to paste, a paste does nothing here.

#include <QObject>

namespace lumetra {

class GuardaPegado : public QObject {
public:
    // Watches every widget of the application for as long as the guard lives.
    explicit GuardaPegado(QObject* parent);
    ~GuardaPegado() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lumetra
