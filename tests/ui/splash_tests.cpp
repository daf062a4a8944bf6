/*
 * Checks that the splash screen, shown at construction with a three-second timer and a 460 by 320
 * image, closes either when that timer runs out or when its image is clicked. Each case builds the
 * splash from a function giving the instrument type and one giving the hint, while ScriptedDialogs
 * records the messages shown. The hint must appear only for the type exactly "M640".
 */
#include <QMouseEvent>
#include <QTimer>

#include "Dialogs.h"
#include "UiTestApp.h"

using namespace lumetra;
using namespace lumetra::test;

namespace {

const QString kHint = "Zavik M640. Switch the instrument on BEFORE connecting the serial cable.";

// Only a press is sent, with no release, so the splash must close on the press itself.
void Click(QWidget* widget) {
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

TEST(Splash, ClosesByTimerOrClickAndHintsOnlyForTheM640) {
    App();
    const struct {
        const char* tipo;
        bool byClick;
        bool hint;
    } cases[] = {
        {"M640", false, true},  {"M640", true, true},   {"M640USB", false, false},
        {"G6x", true, false},   {"Zavik Q58", false, false},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        TSplashScreen splash([&] { return QString(c.tipo); }, [] { return kHint; });
        EXPECT_TRUE(splash.isVisible()) << c.tipo;
        EXPECT_TRUE(splash.Timer1->isActive());
        EXPECT_EQ(splash.Timer1->interval(), 3000);
        EXPECT_EQ(splash.Image1->size(), QSize(460, 320));
        if (c.byClick) {
            Click(splash.Image1);
        } else {
            // Run the timer out now instead of waiting three seconds.
            splash.Timer1->start(0);
            ASSERT_TRUE(ProcessEventsUntil([&] { return !splash.isVisible(); })) << c.tipo;
        }
        EXPECT_FALSE(splash.isVisible()) << c.tipo;
        EXPECT_FALSE(splash.Timer1->isActive()) << c.tipo;
        EXPECT_EQ(dialogs.MessageTexts(), c.hint ? QStringList{kHint} : QStringList{})
            << c.tipo << (c.byClick ? " click" : " timer");
    }
}

}  // namespace
