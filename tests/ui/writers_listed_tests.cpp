// Every file the program writes goes through its one save (model/SaveFile.*): the program's
// sources (every folder but the tests, benchmarks and fuzz targets) are scanned for the calls that
// open, make or replace a file for writing, and each one found must stand in the save's own code
// or on the short list below with its reason. A new writer that goes around the save fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The calls that write a file, as the sources spell them. Qt's print dialogs write too: the print
// dialog's check of the file name appends to it, and the preview's Print prints to the printer's
// file itself.
const std::regex& Escritores() {
    static const std::regex kEscritores(
        R"(QSaveFile|QTemporaryFile|QPdfWriter|QImageWriter|QTextDocumentWriter|QLockFile|)"
        R"(\bQPrint(Preview)?Dialog\s*(\w+\s*)?[({]|\bpublic\s+QPrint(Preview)?Dialog\b|<\s*QPrint(Preview)?Dialog\s*>\s*\(|)"
        R"(setOutputFileName\s*\(\s*[^)\s{]|\bofstream\b|\bstd::fstream\b|\bmkstemps?\s*\(|\btmpfile\s*\(|)"
        R"(\bf(d|re)?open\s*\([^;]*"[^"]*[wa+][^"]*"|\bcreat\s*\(|)"
        R"(\bopen(at)?\s*\([^;]*\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b|)"
        R"(\b(QIODevice|QIODeviceBase|QFile|QFileDevice)::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b|\.save\s*\(\s*[^)\s]|)"
        R"(QFile::(copy|rename|link)|\b(sym)?link(at)?\s*\(|\brename(at2?)?\s*\(|(^|[^.>\w])(::)?f?truncate\s*\()");
    return kEscritores;
}

// The writers that do not go through the save, each with its reason. A statement is let through
// when it stands in `fichero` and holds `texto`.
struct Permitido {
    const char* fichero;
    const char* texto;
    const char* motivo;
};
constexpr Permitido kPermitidos[] = {
    {"ui/VAMO_vp_vista.cpp", "memoria.open(QIODevice::WriteOnly)",
     "the chart picture drawn into memory; the save writes its bytes"},
    {"plot/Chart.cpp", "buffer.open(QIODevice::WriteOnly)", "pictures drawn into memory (the clipboard's, toSvg)"},
    {"platform/ComPort.cpp", "port_.open(QIODevice::ReadWrite)", "a serial port, not a file"},
    {"lib_g6x/SerialPort.cpp", "O_RDWR | O_NOCTTY", "a serial port, not a file"},
    {"lib_g6x/Files.cpp", "O_EXCL",
     "the handheld analysers' library makes its files in the program's download folder anew (O_EXCL "
     "never follows a link nor replaces a file); its interface answers an existing file with its own error"},
    {"lib_g6x/Files.cpp", "fdopen(fd", "the same library's files, opened above"},
    {"report/Impresora.h", "QTemporaryFile", "the printout's draft (below)"},
    {"report/Impresora.cpp", "QTemporaryFile",
     "the printout's draft: a new file of the saver's alone in the temporary folder, whose bytes the "
     "save writes at the chosen name, or the print server gets"},
    {"report/Impresora.cpp", "setOutputFileName(borrador", "the printer's engine draws into the draft"},
    {"report/Impresora.cpp", "setOutputFileName(fichero_)",
     "puts the file chosen back among the printer's settings; the job writes it through the save"},
    {"report/Impresora.cpp", "DialogoImpresion",
     "Qt's print dialog without its own check of the file name: the name it gives goes to the save"},
    {"report/Impresora.cpp", "setOutputFileName(nombrado)",
     "the file named in the print dialog, among the printer's settings; the job writes it through the save"},
    {"ui/VAMO_vp_imprime.cpp", "QPrintPreviewDialog dialogo(",
     "the preview draws on its own engine; its Print button is File > Print's, which prints through the save"},
    {"plot/examples/plot_gallery.cpp", "", "a developer's gallery of charts, not part of the program"},
    {"tools/form_pictures.cpp", "", "a developer's tool that pictures the forms, not part of the program"},
    {"tools/gather_texts.cpp", "", "a developer's tool that writes the message template, not part of the program"},
};

// The folders that are not the program's sources, and the save's own code.
bool Fuera(const std::string& relativa) {
    for (const char* carpeta : {"tests/", "bench/", "fuzz/", "build", ".git/"}) {
        if (relativa.starts_with(carpeta)) return true;
    }
    return relativa.starts_with("model/SaveFile.");
}

// The text without its comments, lines kept where they were.
std::string SinComentarios(const std::string& texto) {
    std::string limpio;
    limpio.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto.compare(i, 2, "//") == 0) {
            while (i < texto.size() && texto[i] != '\n') ++i;
        } else if (texto.compare(i, 2, "/*") == 0) {
            for (i += 2; i < texto.size() && texto.compare(i, 2, "*/") != 0; ++i) {
                if (texto[i] == '\n') limpio += '\n';
            }
            ++i;
            continue;
        } else if (texto[i] == '"') {
            // A string: copied as it stands (a "//" in it is no comment).
            limpio += texto[i++];
            while (i < texto.size() && texto[i] != '"' && texto[i] != '\n') {
                if (texto[i] == '\\' && i + 1 < texto.size()) limpio += texto[i++];
                limpio += texto[i++];
            }
        }
        if (i < texto.size()) limpio += texto[i];
    }
    return limpio;
}

struct Hallado {
    std::string fichero;
    int linea;
    std::string sentencia;
};

// The statements of a source text that write a file: a statement ends at ";", "{" or "}", a
// preprocessor line at its line's end.
std::vector<Hallado> EscritoresEn(const std::string& fichero, const std::string& texto) {
    std::vector<Hallado> hallados;
    const std::string limpio = SinComentarios(texto);
    std::size_t inicio = 0;
    int lineaInicio = 1;  // the line at `inicio`
    int linea = 1;        // the line at `i`
    for (std::size_t i = 0; i <= limpio.size(); ++i) {
        const std::size_t primero = limpio.find_first_not_of(" \t\r\n", inicio);
        const bool directiva = primero < i && limpio[primero] == '#';
        const bool fin = i == limpio.size() || (directiva ? limpio[i] == '\n' : std::strchr(";{}", limpio[i]) != nullptr);
        if (fin) {
            const std::string sentencia = limpio.substr(inicio, i - inicio);
            if (std::regex_search(sentencia, Escritores())) {
                const int donde = lineaInicio + static_cast<int>(std::count(limpio.begin() + static_cast<std::ptrdiff_t>(inicio),
                                                                            limpio.begin() + static_cast<std::ptrdiff_t>(primero), '\n'));
                hallados.push_back({fichero, donde, std::regex_replace(sentencia, std::regex(R"(\s+)"), " ")});
            }
            inicio = i + 1;
            lineaInicio = linea + (i < limpio.size() && limpio[i] == '\n' ? 1 : 0);
        }
        if (i < limpio.size() && limpio[i] == '\n') ++linea;
    }
    return hallados;
}

std::string Lee(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The scanner finds the usual ways to write a file, and leaves alone what writes none.
TEST(WritersListedTest, ScannerKnowsTheWaysToWriteAFile) {
    const struct {
        const char* codigo;
        bool escribe;
    } casos[] = {
        {"QSaveFile f(name);", true},
        {"file.open(QIODevice::WriteOnly | QIODevice::Truncate);", true},
        {"QFile f(p); f.open(QFile::Append);", true},
        {"std::ofstream out(path);", true},
        {"std::FILE* f = std::fopen(p, \"wb\");", true},
        {"FILE* f = fopen(\n  p,\n  \"a+\");", true},
        {"int fd = ::open(p,\n    O_WRONLY | O_CREAT, 0644);", true},
        {"image.save(path);", true},
        {"QPdfWriter pdf(name);", true},
        {"printer.setOutputFileName(name);", true},
        {"::rename(a, b);", true},
        {"QPrintDialog dialogo(&printer, this);", true},
        {"auto* d = new QPrintDialog(printer, this);", true},
        {"class Mine : public QPrintDialog {", true},
        {"auto d = std::make_unique<QPrintDialog>(printer);", true},
        {"QPrintPreviewDialog preview(&printer);", true},
        {"title = QPrintDialog::tr(\"Print\");", false},
        {"auto* d = qobject_cast<QPrintDialog*>(w);", false},
        {"void Ready(QPrintDialog& d) {", false},
        {"#include <QPrintDialog>", false},
        {"QFile::copy(a, b);", true},
        {"painter.save();", false},
        {"printer.setOutputFileName({});", false},
        {"std::FILE* f = std::fopen(p, \"rb\");", false},
        {"std::ifstream in(path);", false},
        {"int fd = ::open(p, O_RDONLY);", false},
        {"// QSaveFile f(name);\nint x = 1;", false},
        {"/* image.save(p); */ int y;", false},
        {"::unlink(p);", false},
        {"name.truncate(at);", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(!EscritoresEn("x.cpp", c.codigo).empty(), c.escribe) << c.codigo;
    }
    const std::vector<Hallado> dos = EscritoresEn("x.cpp", "int a;\n\nvoid f() {\n    QSaveFile s(n);\n}\n");
    ASSERT_EQ(dos.size(), 1u);
    EXPECT_EQ(dos[0].linea, 4);
}

// Every writer of the program is the save's own, or listed with its reason; every listed one
// still stands in the sources.
TEST(WritersListedTest, EveryWriterGoesThroughTheSaveOrIsListed) {
    const fs::path raiz = LUMETRA_SOURCE_DIR;
    std::set<const Permitido*> usados;
    std::string fuera;
    int ficheros = 0;
    for (auto i = fs::recursive_directory_iterator(raiz); i != fs::recursive_directory_iterator(); ++i) {
        const std::string relativa = i->path().lexically_relative(raiz).generic_string();
        if (i->is_directory() && Fuera(relativa + "/")) {
            i.disable_recursion_pending();
            continue;
        }
        const std::string ext = i->path().extension().string();
        if (!i->is_regular_file() || Fuera(relativa) || (ext != ".cpp" && ext != ".h" && ext != ".c" && ext != ".cc")) {
            continue;
        }
        ++ficheros;
        for (const Hallado& h : EscritoresEn(relativa, Lee(i->path()))) {
            const Permitido* permitido = nullptr;
            for (const Permitido& p : kPermitidos) {
                if (relativa == p.fichero && h.sentencia.find(p.texto) != std::string::npos) permitido = &p;
            }
            if (permitido != nullptr) {
                usados.insert(permitido);
            } else {
                fuera += "\n  " + h.fichero + ":" + std::to_string(h.linea) + ": " + h.sentencia;
            }
        }
    }
    EXPECT_GT(ficheros, 100) << "the sources were not found under " << raiz;
    EXPECT_EQ(fuera, "") << "writers that go around the save (model/SaveFile.h): write through it, or list them "
                            "here with the reason";
    for (const Permitido& p : kPermitidos) {
        EXPECT_TRUE(usados.contains(&p)) << "listed, but no longer in the sources: " << p.fichero << " " << p.texto;
    }
}

}  // namespace
