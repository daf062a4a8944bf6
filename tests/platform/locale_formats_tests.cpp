// The format settings read from a locale: QLocale patterns in the letters of the program's
// formatter, and the settings of a few locales written through it.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <utility>
#include <vector>

#include "LocaleFormats.h"
#include "ui/Idioma.h"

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
        {"Bh:mm:ss [t]", ':', "ampmh:nn:ss"},  // a day period that names more than am and pm
        {"bbbb h:mm", ':', "ampm h:nn"},
    };
    for (const Caso& c : casos) EXPECT_EQ(TraducePatronQt(c.qt, '/', c.separadorHora), c.esperado) << c.qt;
}

// The day periods QLocale writes as letters ask Qt for the locale's am/pm text instead; a quoted
// text keeps its letters.
TEST(LocaleFormatsTest, QtPatternsAskForTheAmPmTextInPlaceOfADayPeriod) {
    const std::pair<const char*, const char*> casos[] = {
        {"yyyy/M/d Bh:mm", "yyyy/M/d Aph:mm"},
        {"h:mm BBBB 'Bar''s' b", "h:mm Ap 'Bar''s' Ap"},
        {"dd.MM.yy HH:mm", "dd.MM.yy HH:mm"},
    };
    for (const auto& [qt, esperado] : casos) EXPECT_EQ(PatronQtConPeriodo(qt).toStdString(), esperado) << qt;
    const QDateTime tarde(QDate(2026, 12, 16), QTime(14, 5));
    EXPECT_EQ(TextoFechaHoraCorta(QLocale("zh_TW"), tarde).toStdString(), "2026/12/16 \u4e0b\u53482:05");
}

// Every time pattern of the catalogues' locales and of English is understood: written at midnight
// and in the afternoon, no letter of it is left in the text, only the locale's am/pm texts.
TEST(LocaleFormatsTest, EveryCatalogueLocaleWritesItsTimesWithNoPatternLetter) {
    std::vector<const char*> locales{"en_US"};
    locales.insert(locales.end(), test::kCatalogueLanguages.begin(), test::kCatalogueLanguages.end());
    const QRegularExpression letra(QStringLiteral("[A-Za-z]"));
    for (const char* nombre : locales) {
        const DateTimeFormatSettings s = LeeFormatosLocales(QLocale(nombre)).dateTime;
        for (const TDateTime t : {*EncodeDate(2026, 11, 2), *EncodeDate(2026, 11, 2) + *EncodeTime(14, 5, 9)}) {
            for (const std::string& patron : {s.shortTimeFormat, s.longTimeFormat}) {
                QString texto = QString::fromStdString(FormatDateTime(patron, t, s));
                texto.remove(QString::fromStdString(s.timeAmString)).remove(QString::fromStdString(s.timePmString));
                EXPECT_FALSE(texto.contains(letra)) << nombre << " " << patron << ": " << texto.toStdString();
            }
        }
    }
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
