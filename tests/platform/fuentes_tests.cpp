// The stand-ins for the fonts that the windows and printouts ask for by name.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

#include "Fuentes.h"
#include "QtTestApp.h"

namespace {

TEST(Fuentes, ArialResolvesToAFontOfItsMetrics) {
    lumetra::test::App();
    lumetra::SustituyeFuentesArial();
    const struct {
        const char* pedida;
        const char* esperada;
    } casos[] = {{"Arial", "Liberation Sans"}, {"Arial Narrow", "Liberation Sans Narrow"}};
    for (const auto& c : casos) {
        for (const bool negrita : {false, true}) {
            QFont fuente(QString::fromLatin1(c.pedida), 10);
            fuente.setBold(negrita);
            EXPECT_EQ(QFontInfo(fuente).family().toStdString(), c.esperada) << c.pedida << (negrita ? " bold" : "");
        }
    }
}

}  // namespace
