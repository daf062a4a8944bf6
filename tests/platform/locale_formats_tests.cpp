// The format settings read from a locale: QLocale patterns in the letters of the program's
// formatter, and the settings of a few locales written through it.

#include <gtest/gtest.h>

#include "LocaleFormats.h"

using namespace lumetra;

namespace {

TEST(LocaleFormatsTest, TranslatesQLocalePatterns) {
    struct Caso {
        const char* qt;
        char separadorHora;
        const char* esperado;
    };
    const Caso casos[] = {
        {"d/M/yy", ':', "d/m/yy"},
        {"dd.MMM.yyyy", ':', "dd.mmm.yyyy"},
        {"dddd, d 'de' MMMM 'de' yyyy", ':', "dddd, d \"de\" mmmm \"de\" yyyy"},
        {"HH:mm:ss t", ':', "hh:nn:ss"},
        {"h:mm:ss AP t", ':', "h:nn:ss ampm"},
        {"H:mm:ss (t)", ':', "h:nn:ss"},
        {"t HH:mm:ss", ':', "hh:nn:ss"},
        {"HH:mm:ss, t", ':', "hh:nn:ss"},
        {"APh:mm:ss [t]", ':', "ampmh:nn:ss"},
        {"h 'o''clock' ap", ':', "h \"o'clock\" ampm"},
        {"'Klock' H.mm:ss", '.', "\"Klock\" h.nn\":\"ss"},  // a ':' that is not the separator stays itself
        {"HH:mm:ss.zzz", ':', "hh:nn:ss.zzz"},
    };
    for (const Caso& c : casos) EXPECT_EQ(TraducePatronQt(c.qt, '/', c.separadorHora), c.esperado) << c.qt;
}

TEST(LocaleFormatsTest, SettingsOfExplicitLocales) {
    struct Caso {
        const char* nombre;
        const char* decimal;
        const char* fechaCorta;
        char separadorFecha;
        const char* horaLarga;
        const char* texto;  // 5 March 2024 14:07:09 with "c"
    };
    const Caso casos[] = {
        {"de_DE", ",", "dd.mm.yy", '.', "hh:nn:ss", "05.03.24 14:07:09"},
        {"en_US", ".", "m/d/yy", '/', "h:nn:ss ampm", "3/5/24 2:07:09 PM"},
        {"fr_FR", ",", "dd/mm/yyyy", '/', "hh:nn:ss", "05/03/2024 14:07:09"},
        {"nn_NO", ",", "dd.mm.yyyy", '.', "\"kl\". hh:nn:ss", "05.03.2024 kl. 14:07:09"},  // '.' before the time
    };
    const TDateTime t = *EncodeDate(2024, 3, 5) + *EncodeTime(14, 7, 9);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QLocale locale(c.nombre);
        const FormatSettings f = LeeFormatosLocales(locale);
        EXPECT_EQ(f.decimalSeparator, c.decimal);
        EXPECT_EQ(f.thousandsSeparator, locale.groupSeparator().toStdString());
        EXPECT_EQ(f.dateTime.shortDateFormat, c.fechaCorta);
        EXPECT_EQ(f.dateTime.dateSeparator, c.separadorFecha);
        EXPECT_EQ(f.dateTime.longTimeFormat, c.horaLarga);
        EXPECT_EQ(f.dateTime.timeSeparator, ':');
        EXPECT_EQ(FormatoFecha("c", t, f), c.texto);
        EXPECT_EQ(FormatoNumero("#,##0.0", 1234.5, f),
                  std::string("1") + f.thousandsSeparator + "234" + f.decimalSeparator + "5");
    }
}

TEST(LocaleFormatsTest, NamesComeFromTheLocale) {
    const FormatSettings f = LeeFormatosLocales(QLocale("de_DE"));
    const TDateTime sonntag = *EncodeDate(2024, 3, 3);
    EXPECT_EQ(FormatoFecha("dddd d. mmmm", sonntag, f), "Sonntag 3. M\u00e4rz");
    EXPECT_EQ(f.dateTime.shortDayNames[1], QLocale("de_DE").dayName(1, QLocale::ShortFormat).toStdString());
}

TEST(LocaleFormatsTest, TheCLocaleGivesTheProgramsFormats) {
    const FormatSettings f = LeeFormatosLocales(QLocale::c());
    const FormatSettings porDefecto;
    EXPECT_EQ(f.decimalSeparator, porDefecto.decimalSeparator);
    EXPECT_EQ(f.dateTime.shortDateFormat, porDefecto.dateTime.shortDateFormat);
    EXPECT_EQ(f.dateTime.longTimeFormat, porDefecto.dateTime.longTimeFormat);
    EXPECT_EQ(f.dateTime.longMonthNames, porDefecto.dateTime.longMonthNames);
}

}  // namespace
