// The dates the program writes follow the locale the user named for dates and times (LC_ALL,
// LC_TIME, LANG); where that is the C locale, which has no date pattern of a language, they follow
// the language the program speaks (LANG=C.UTF-8 with LANGUAGE=fr writes French dates); a program
// speaking English there keeps its own formats. Each case starts the program's start-up in a process
// of its own (date_texts_child), as the system locale is read once per process, and compares what it
// writes, in the report's From and To boxes, the Summary's first and last recording and on random
// days, with the date settings of the locale the rule names.

#include <gtest/gtest.h>

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <iterator>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "Idioma.h"
#include "LocaleFormats.h"
#include "Translation.h"
#include "fixtures/LocaleC.h"
#include "fixtures/RandomCases.h"

using namespace lumetra;

namespace {

using Entorno = std::vector<std::pair<QByteArray, QByteArray>>;

// The places that write a time stamp of the recording, or the chooser's, with no value before it.
const QStringList kLugares{"window", "spreadsheet", "interval", "printed", "export", "chooser"};

// What the child wrote: its language, each time stamp with its texts, and the text of each place.
struct Escrito {
    QString idioma;
    std::vector<std::pair<QString, std::pair<double, QStringList>>> textos;  // ("date", "from", ...)
    std::map<QString, QString> lugares;                                      // ("window", ...)
    QString salida;
};

// The chooser lists a file changed on this day, in the afternoon (a 12-hour clock tells it apart).
constexpr char kCambioDelFichero[] = "2026-12-16T14:05:00";

Escrito Ejecuta(const Entorno& variables, unsigned semilla, int dias, bool conGrabacion, bool conSelector = false) {
    QTemporaryDir ajustes, ejecucion;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    for (const QString& nombre : entorno.keys()) {
        if (nombre.startsWith("LC_") || nombre == "LANG" || nombre == "LANGUAGE") entorno.remove(nombre);
    }
    for (const auto& [nombre, valor] : variables) entorno.insert(QString::fromUtf8(nombre), QString::fromUtf8(valor));
    entorno.insert("XDG_CONFIG_HOME", ajustes.path());
    entorno.insert("XDG_RUNTIME_DIR", ejecucion.path());
    QProcess hijo;
    hijo.setProcessEnvironment(entorno);
    QStringList argumentos{QString::number(semilla), QString::number(dias)};
    if (conGrabacion) argumentos << QStringLiteral(LUMETRA_SAMPLE);
    if (conSelector) argumentos << QString::fromLatin1(kCambioDelFichero);
    hijo.start(LUMETRA_DATE_TEXTS_CHILD, argumentos);
    Escrito e;
    if (!hijo.waitForFinished(120000)) return e;
    const QString salida = QString::fromUtf8(hijo.readAllStandardOutput());
    e.salida = salida + QString::fromUtf8(hijo.readAllStandardError());
    for (const QString& linea : salida.split('\n', Qt::SkipEmptyParts)) {
        const QString clave = linea.section(' ', 0, 0), resto = linea.section(' ', 1);
        if (clave == "language") {
            e.idioma = resto;
        } else if (kLugares.contains(clave)) {
            e.lugares[clave] = resto;
        } else if (clave == "date") {
            const QStringList partes = resto.split(" | ");
            e.textos.push_back({clave, {partes.front().toDouble(), partes.mid(1)}});
        } else {
            e.textos.push_back({clave, {resto.section(' ', 0, 0).toDouble(), {resto.section(' ', 1)}}});
        }
    }
    return e;
}

// "fr_FR.UTF-8" -> "fr_FR".
QByteArray SinCodigo(const QByteArray& locale) {
    const qsizetype punto = locale.indexOf('.');
    return punto < 0 ? locale : locale.left(punto);
}

QByteArray Valor(const Entorno& variables, const char* nombre) {
    for (const auto& [n, v] : variables) {
        if (n == nombre) return v;
    }
    return {};
}

// The date settings the rule names for the environment and the language the program speaks.
FormatSettings Esperadas(const Entorno& variables, const QString& idioma) {
    QByteArray fechas;
    for (const char* nombre : {"LC_ALL", "LC_TIME", "LANG"}) {
        fechas = Valor(variables, nombre);
        if (!fechas.isEmpty()) break;
    }
    FormatSettings f;
    if (!EsLocaleC(fechas)) {
        f.dateTime = LeeFormatosLocales(QLocale(QString::fromUtf8(SinCodigo(fechas)))).dateTime;
    } else if (!idioma.isEmpty()) {
        f.dateTime = LeeFormatosLocales(QLocale(idioma)).dateTime;
    }
    return f;
}

QString Texto(const char* patron, double t, const FormatSettings& f) {
    return QString::fromStdString(FormatoFecha(patron, t, f));
}

// Every text the child wrote is the expected settings' text of its time stamp, and a short date
// keeps separators between its numbers.
void CompruebaFechas(const Entorno& variables, const Escrito& e, int esperados) {
    const FormatSettings f = Esperadas(variables, e.idioma);
    ASSERT_EQ(static_cast<int>(e.textos.size()), esperados) << e.salida.toStdString();
    for (const auto& [clave, valor] : e.textos) {
        const auto& [t, textos] = valor;
        QStringList esperado;
        if (clave == "date") {
            esperado = {Texto("ddddd", t, f), Texto("c", t, f), Texto("dddddd", t, f), Texto("tt", t, f)};
        } else {
            esperado = {Texto(clave == "from" || clave == "to" ? "ddddd" : "c", t, f)};
        }
        EXPECT_EQ(textos.join(" | ").toStdString(), esperado.join(" | ").toStdString()) << clave.toStdString();
        EXPECT_TRUE(textos.front().contains(QRegularExpression(R"(\d[^\d\s]+\s*\d)"))) << textos.front().toStdString();
    }
}

QByteArray LocaleDe(const char* idioma) { return QLocale(idioma).name().toUtf8() + ".UTF-8"; }

// What each language must read at each place that writes a time stamp: the recording's first
// record (midnight, 2 November 2026) in the Summary, the window's day selector, the Spreadsheet, the
// report's span (its Summary and the titles of its chart pages), the printed Spreadsheet and the
// exported file; and the chooser's file changed on 16 December 2026 at 14:05. A 12-hour clock
// names its half of the day ("上午12:00:00"), never a pattern letter. The milliseconds on the
// screen and on paper carry the unit as the language writes it ("0毫秒", "0 мс"); the exported file
// keeps "ms" for the programs that read it.
struct Lectura {
    const char* idioma;
    std::array<const char*, 7> textos;  // Summary, window, Spreadsheet, span, printed, export, chooser
};
const Lectura kLecturas[] = {
    {"cs",
     {"02.11.26", "02.11.26", "02.11.26 0:00:00 0ms", "Od 02.11.26 0:00:00 do 09.11.26 0:00:00",
      "02.11.2026 0:00:00 0ms", "02.11.2026 00:00:00 0ms", "16.12.26 14:05"}},
    {"de",
     {"02.11.26", "02.11.26", "02.11.26 00:00:00 0ms", "Von 02.11.26 00:00:00 bis 09.11.26 00:00:00",
      "02.11.2026 0:00:00 0ms", "02.11.2026 00:00:00 0ms", "16.12.26 14:05"}},
    {"es",
     {"2/11/26", "2/11/26", "2/11/26 0:00:00 0ms", "Desde 2/11/26 0:00:00 hasta 9/11/26 0:00:00",
      "02/11/2026 0:00:00 0ms", "02/11/2026 00:00:00 0ms", "16/12/26 14:05"}},
    {"fr",
     {"02/11/2026", "02/11/2026", "02/11/2026 00:00:00 0ms", "Du 02/11/2026 00:00:00 au 09/11/2026 00:00:00",
      "02/11/2026 0:00:00 0ms", "02/11/2026 00:00:00 0ms", "16/12/2026 14:05"}},
    {"it",
     {"02/11/26", "02/11/26", "02/11/26 00:00:00 0ms", "Dal 02/11/26 00:00:00 al 09/11/26 00:00:00",
      "02/11/2026 0:00:00 0ms", "02/11/2026 00:00:00 0ms", "16/12/26 14:05"}},
    {"pl",
     {"2.11.2026", "2.11.2026", "2.11.2026 00:00:00 0ms", "Od 2.11.2026 00:00:00 do 9.11.2026 00:00:00",
      "02.11.2026 0:00:00 0ms", "02.11.2026 00:00:00 0ms", "16.12.2026 14:05"}},
    {"pt_BR",
     {"02/11/2026", "02/11/2026", "02/11/2026 00:00:00 0ms", "De 02/11/2026 00:00:00 até 09/11/2026 00:00:00",
      "02/11/2026 0:00:00 0ms", "02/11/2026 00:00:00 0ms", "16/12/2026 14:05"}},
    {"pt_PT",
     {"02/11/26", "02/11/26", "02/11/26 00:00:00 0ms", "De 02/11/26 00:00:00 até 09/11/26 00:00:00",
      "02/11/2026 0:00:00 0ms", "02/11/2026 00:00:00 0ms", "16/12/26 14:05"}},
    {"ro",
     {"02.11.2026", "02.11.2026", "02.11.2026 00:00:00 0ms", "De la 02.11.2026 00:00:00 până la 09.11.2026 00:00:00",
      "02.11.2026 0:00:00 0ms", "02.11.2026 00:00:00 0ms", "16.12.2026 14:05"}},
    {"ru",
     {"02.11.2026", "02.11.2026", "02.11.2026 00:00:00 0 мс", "С 02.11.2026 00:00:00 по 09.11.2026 00:00:00",
      "02.11.2026 0:00:00 0 мс", "02.11.2026 00:00:00 0ms", "16.12.2026 14:05"}},
    {"sk",
     {"2. 11. 2026", "2. 11. 2026", "2. 11. 2026 0:00:00 0ms", "Od 2. 11. 2026 0:00:00 do 9. 11. 2026 0:00:00",
      "02.11.2026 0:00:00 0ms", "02.11.2026 00:00:00 0ms", "16. 12. 2026 14:05"}},
    {"sv",
     {"2026-11-02", "2026-11-02", "2026-11-02 00:00:00 0ms", "Från 2026-11-02 00:00:00 till 2026-11-09 00:00:00",
      "02-11-2026 0:00:00 0ms", "02-11-2026 00:00:00 0ms", "2026-12-16 14:05"}},
    {"tr",
     {"2.11.2026", "2.11.2026", "2.11.2026 00:00:00 0ms", "Başlangıç 2.11.2026 00:00:00 - 9.11.2026 00:00:00",
      "02.11.2026 0:00:00 0ms", "02.11.2026 00:00:00 0ms", "16.12.2026 14:05"}},
    {"zh_CN",
     {"2026/11/2", "2026/11/2", "2026/11/2 00:00:00 0毫秒", "从 2026/11/2 00:00:00 至 2026/11/9 00:00:00",
      "02/11/2026 0:00:00 0毫秒", "02/11/2026 00:00:00 0ms", "2026/12/16 14:05"}},
    {"zh_TW",
     {"2026/11/2", "2026/11/2", "2026/11/2 上午12:00:00 0毫秒", "從 2026/11/2 上午12:00:00 至 2026/11/9 上午12:00:00",
      "02/11/2026 0:00:00 0毫秒", "02/11/2026 00:00:00 0ms", "2026/12/16 下午2:05"}},
};

// Every place reads as its language's table says, whether only LANGUAGE names the language under
// the C locale or the language's own locale is set.
TEST(DateLanguageTest, EveryPlaceWritesTheTimeAsTheLanguageReadsIt) {
    ASSERT_EQ(std::size(kLecturas), test::kCatalogueLanguages.size());
    for (const Lectura& l : kLecturas) {
        SCOPED_TRACE(l.idioma);
        const Entorno casos[] = {{{"LANG", "C.UTF-8"}, {"LANGUAGE", l.idioma}}, {{"LANG", LocaleDe(l.idioma)}}};
        for (const Entorno& variables : casos) {
            SCOPED_TRACE(Valor(variables, "LANG").toStdString());
            const Escrito e = Ejecuta(variables, 1, 0, true, true);
            ASSERT_EQ(e.idioma, l.idioma) << e.salida.toStdString();
            QStringList leido;
            for (const auto& [clave, valor] : e.textos) {
                if (clave == "first") leido << valor.second.front();
            }
            for (const QString& lugar : kLugares) leido << e.lugares.at(lugar);  // at() fails on a place not written
            QStringList esperado;
            for (const char* texto : l.textos) esperado << QString::fromUtf8(texto);
            EXPECT_EQ(leido.join("\n").toStdString(), esperado.join("\n").toStdString());
        }
    }
}

TEST(DateLanguageTest, EveryCatalogueLanguageWritesItsDatesInTheCLocale) {
    for (const char* idioma : test::kCatalogueLanguages) {
        SCOPED_TRACE(idioma);
        const Entorno casos[] = {
            {{"LANG", "C.UTF-8"}, {"LANGUAGE", idioma}},
            {{"LANG", LocaleDe(idioma)}},  // the language's own locale, as before
        };
        for (const Entorno& variables : casos) {
            SCOPED_TRACE(Valor(variables, "LANG").toStdString());
            const Escrito e = Ejecuta(variables, 57, 3, true);
            EXPECT_EQ(e.idioma, idioma) << e.salida.toStdString();
            CompruebaFechas(variables, e, 3 + 4);
        }
    }
}

TEST(DateLanguageTest, EnglishInTheCLocaleKeepsTheProgramsFormats) {
    const Entorno casos[] = {{{"LANG", "C.UTF-8"}}, {{"LANG", "C"}, {"LANGUAGE", "fr"}}, {}};
    for (const Entorno& variables : casos) {
        const Escrito e = Ejecuta(variables, 5, 3, false);
        EXPECT_EQ(e.idioma, "") << e.salida.toStdString();
        CompruebaFechas(variables, e, 3);
        if (!e.textos.empty()) {
            const auto& [t, textos] = e.textos.front().second;
            EXPECT_EQ(textos.front(), Texto("dd/mm/yyyy", t, {}));
        }
    }
}

// The shapes of an environment in which the program speaks one language (`l`, with `o` another):
// which variable names the C locale for dates, how the language is named, and a locale of another
// language for dates. LUMETRA_RANDOM_CASES runs more than the suite's few.
TEST(DateLanguageTest, GeneratedEnvironmentsWriteTheDatesTheRuleNames) {
    const auto formas = std::vector<Entorno (*)(const QByteArray&, const QByteArray&)>{
        [](const QByteArray& l, const QByteArray&) { return Entorno{{"LANG", "C.UTF-8"}, {"LANGUAGE", l}}; },
        [](const QByteArray& l, const QByteArray&) { return Entorno{{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", l}}; },
        [](const QByteArray& l, const QByteArray&) { return Entorno{{"LANG", LocaleDe(l)}, {"LC_TIME", "C.UTF-8"}}; },
        [](const QByteArray& l, const QByteArray& o) { return Entorno{{"LANG", "C.UTF-8"}, {"LANGUAGE", l + ":" + o}}; },
        [](const QByteArray& l, const QByteArray&) { return Entorno{{"LANG", "C.UTF-8"}, {"LANGUAGE", SinCodigo(LocaleDe(l))}}; },
        [](const QByteArray& l, const QByteArray&) { return Entorno{{"LANG", "C.UTF-8"}, {"LC_MESSAGES", LocaleDe(l)}}; },
        [](const QByteArray& l, const QByteArray& o) { return Entorno{{"LANG", LocaleDe(o)}, {"LANGUAGE", l}}; },
        [](const QByteArray& l, const QByteArray& o) { return Entorno{{"LANG", LocaleDe(l)}, {"LC_TIME", LocaleDe(o)}}; },
    };
    const int n = test::RandomCases(8);
    std::mt19937 azar(2026);
    const auto idioma = [&azar] { return QByteArray(test::kCatalogueLanguages[azar() % test::kCatalogueLanguages.size()]); };
    for (int i = 0; i < n; ++i) {
        const QByteArray l = idioma(), o = idioma();
        const Entorno variables = formas[azar() % formas.size()](l, o);
        QString descripcion;
        for (const auto& [nombre, valor] : variables) descripcion += QString("%1=%2 ").arg(nombre, valor);
        SCOPED_TRACE(descripcion.toStdString());
        const Escrito e = Ejecuta(variables, azar(), 4, false);
        EXPECT_EQ(e.idioma, l) << e.salida.toStdString();
        CompruebaFechas(variables, e, 4);
    }
}

}  // namespace
