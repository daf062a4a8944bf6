#pragma once
// The "Report Writer Assistant" dialog. Created last at start-up; its constructor has the main
// window open the data file named on the command line, once every form exists.

#include <QDialog>

#include <functional>

class TDlgInforme : public QDialog {
    Q_OBJECT
public:
    // `abreFicheroInicial` opens the command-line file in the main window.
    explicit TDlgInforme(const std::function<void()>& abreFicheroInicial,
                         QWidget* parent = nullptr);

    void FormCreate();
};
