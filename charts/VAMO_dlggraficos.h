#pragma once
// The "Vertical Scale" dialog: automatic or fixed range of a chart's vertical axis.

#include <QDialog>

class TDialogoGraficos : public QDialog {
    Q_OBJECT
public:
    explicit TDialogoGraficos(QWidget* parent = nullptr);

    void FormCreate();
};
