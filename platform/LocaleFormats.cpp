#include "LocaleFormats.h"

#include <algorithm>
#include <cctype>

#include "Translation.h"

namespace lumetra {
namespace {

// The ASCII character of c, or 0 for any other.
char Ascii(QChar c) { return c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\0'; }

bool EsLetra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The day periods of a 12-hour clock that name more than morning and afternoon ("B": 上午, 中午,
// 下午, 晚上), which QLocale writes as the letters they are: the program writes the locale's am and
// pm texts in their place, as the locales that ask for "AP" read.
bool EsPeriodoDelDia(char c) { return c == 'B' || c == 'b'; }

// The number of times the character at i repeats from i on.
qsizetype Racha(const QString& patron, qsizetype i) {
    qsizetype n = 1;
    while (i + n < patron.size() && patron[i + n] == patron[i]) ++n;
    return n;
}

// Text copied as it stands by the program's formatter, in quotes that it does not contain.
QString Literal(const QString& texto) {
    if (texto.isEmpty()) return {};
    const QChar comilla = texto.contains('"') ? '\'' : '"';
    return comilla + texto + comilla;
}

// A quoted literal of a QLocale pattern starting at the quote at i ("''" is a quote); moves i past it.
QString LeeLiteral(const QString& patron, qsizetype& i) {
    if (i + 1 < patron.size() && patron[i + 1] == '\'') {
        i += 2;
        return "'";
    }
    QString texto;
    for (++i; i < patron.size(); ++i) {
        if (patron[i] != '\'') {
            texto += patron[i];
        } else if (i + 1 < patron.size() && patron[i + 1] == '\'') {
            texto += '\'';
            ++i;
        } else {
            ++i;
            break;
        }
    }
    return texto;
}

// The first ASCII punctuation mark of a QLocale pattern after its first field, outside its
// literals ("'kl'. HH:mm:ss" gives ':'), or `porDefecto`.
char PrimerSeparador(const QString& patron, char porDefecto) {
    bool trasCampo = false;
    for (qsizetype i = 0; i < patron.size();) {
        if (patron[i] == '\'') {
            LeeLiteral(patron, i);
            continue;
        }
        const char c = Ascii(patron[i++]);
        if (EsLetra(c)) {
            trasCampo = true;
        } else if (trasCampo && c != '\0' && std::ispunct(static_cast<unsigned char>(c))) {
            return c;
        }
    }
    return porDefecto;
}

// Drops what surrounds a time zone that has been left out: blanks, a comma, an opening bracket
// before it (from `salida`) and a closing bracket after it (from the pattern at i).
void QuitaEntornoZona(QString& salida, const QString& patron, qsizetype& i) {
    while (!salida.isEmpty() && QStringLiteral(" ,([").contains(salida.back())) salida.chop(1);
    if (i < patron.size() && (patron[i] == ')' || patron[i] == ']')) ++i;
}

// The pattern letters of a run of n QLocale letters c; nothing for a time zone.
QString LetrasDelFormateador(char c, qsizetype n) {
    const auto repite = [](char letra, qsizetype veces) { return QString(veces, QChar(letra)); };
    switch (c) {
        case 'd': return repite('d', std::min<qsizetype>(n, 4));
        case 'M': return repite('m', std::min<qsizetype>(n, 4));
        case 'y': return n == 2 ? "yy" : "yyyy";
        case 'h':
        case 'H': return repite('h', std::min<qsizetype>(n, 2));
        case 'm': return repite('n', std::min<qsizetype>(n, 2));
        case 's': return repite('s', std::min<qsizetype>(n, 2));
        case 'z': return n >= 3 ? "zzz" : "z";
        case 't': return {};
        default: return Literal(repite(c, n));  // a letter QLocale writes as it stands
    }
}

std::string Utf8(const QString& texto) { return texto.toStdString(); }

void LeeNombres(const QLocale& locale, DateTimeFormatSettings& s) {
    for (int mes = 1; mes <= 12; ++mes) {
        s.shortMonthNames[mes - 1] = Utf8(locale.monthName(mes, QLocale::ShortFormat));
        s.longMonthNames[mes - 1] = Utf8(locale.monthName(mes, QLocale::LongFormat));
    }
    // The formatter counts from Sunday, QLocale from Monday (1) to Sunday (7).
    for (int dia = 0; dia < 7; ++dia) {
        const int diaQt = dia == 0 ? 7 : dia;
        s.shortDayNames[dia] = Utf8(locale.dayName(diaQt, QLocale::ShortFormat));
        s.longDayNames[dia] = Utf8(locale.dayName(diaQt, QLocale::LongFormat));
    }
}

// `destino` takes the translated pattern unless the locale has none.
void PonPatron(std::string& destino, const QString& patron, const DateTimeFormatSettings& s) {
    std::string traducido = TraducePatronQt(patron, s.dateSeparator, s.timeSeparator);
    if (!traducido.empty()) destino = std::move(traducido);
}

// True where the locale the user named for dates and times, by the POSIX order of the variables
// (as Qt's system locale reads them), is the C locale.
bool FechasEnLocaleC() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QByteArray valor = qgetenv(variable);
        if (!valor.isEmpty()) return EsLocaleC(valor);
    }
    return true;
}

}  // namespace

std::string TraducePatronQt(const QString& patron, char separadorFecha, char separadorHora) {
    QString salida;
    for (qsizetype i = 0; i < patron.size();) {
        if (patron[i] == '\'') {
            salida += Literal(LeeLiteral(patron, i));
            continue;
        }
        const char c = Ascii(patron[i]);
        if (c == 'a' || c == 'A') {  // "AP", "ap", "A", "a": the am/pm strings of the settings
            i += i + 1 < patron.size() && (patron[i + 1] == 'p' || patron[i + 1] == 'P') ? 2 : 1;
            salida += "ampm";
        } else if (EsPeriodoDelDia(c)) {
            i += Racha(patron, i);
            salida += "ampm";
        } else if (EsLetra(c)) {
            const qsizetype n = Racha(patron, i);
            i += n;
            salida += LetrasDelFormateador(c, n);
            if (c == 't') QuitaEntornoZona(salida, patron, i);
        } else if (c == '"' || (c == '/' && separadorFecha != '/') || (c == ':' && separadorHora != ':')) {
            // a quote, or a '/' or ':' that is not the separator the formatter would put there
            salida += Literal(QString(QChar(c)));
            ++i;
        } else {
            salida += patron[i++];
        }
    }
    return Utf8(salida.trimmed());
}

QString PatronQtConPeriodo(const QString& patron) {
    QString salida;
    for (qsizetype i = 0; i < patron.size();) {
        if (patron[i] == '\'') {
            const qsizetype desde = i;
            LeeLiteral(patron, i);
            salida += patron.mid(desde, i - desde);
        } else if (EsPeriodoDelDia(Ascii(patron[i]))) {
            i += Racha(patron, i);
            salida += "Ap";  // the locale's am/pm text as it stands
        } else {
            salida += patron[i++];
        }
    }
    return salida;
}

QString TextoFechaHoraCorta(const QLocale& locale, const QDateTime& momento) {
    return locale.toString(momento, PatronQtConPeriodo(locale.dateTimeFormat(QLocale::ShortFormat)));
}

FormatSettings LeeFormatosLocales(const QLocale& locale) {
    FormatSettings f;
    if (locale.language() == QLocale::C) return f;
    if (const QString punto = locale.decimalPoint(); !punto.isEmpty()) f.decimalSeparator = Utf8(punto);
    f.thousandsSeparator = Utf8(locale.groupSeparator());

    DateTimeFormatSettings& s = f.dateTime;
    const QString fechaCorta = locale.dateFormat(QLocale::ShortFormat);
    const QString horaLarga = locale.timeFormat(QLocale::LongFormat);
    s.dateSeparator = PrimerSeparador(fechaCorta, '/');
    s.timeSeparator = PrimerSeparador(horaLarga, ':');
    PonPatron(s.shortDateFormat, fechaCorta, s);
    s.shortDateFormat = FechaCortaNumerica(s.shortDateFormat);
    PonPatron(s.longDateFormat, locale.dateFormat(QLocale::LongFormat), s);
    PonPatron(s.shortTimeFormat, locale.timeFormat(QLocale::ShortFormat), s);
    PonPatron(s.longTimeFormat, horaLarga, s);
    if (!locale.amText().isEmpty() && !locale.pmText().isEmpty()) {
        s.timeAmString = Utf8(locale.amText());
        s.timePmString = Utf8(locale.pmText());
    }
    LeeNombres(locale, s);
    return f;
}

QLocale LocaleDeFechas() {
    const QString idioma = IdiomaDelPrograma();
    return !idioma.isEmpty() && FechasEnLocaleC() ? QLocale(idioma) : QLocale::system();
}

FormatSettings LeeFormatosDelPrograma() {
    FormatSettings f = LeeFormatosLocales();
    f.dateTime = LeeFormatosLocales(LocaleDeFechas()).dateTime;
    f.dateTime.millisecondsPattern = Utf8(TraduceEnContexto("the milliseconds after a time stamp", "%1ms"));
    return f;
}

}  // namespace lumetra
