#pragma once
// A print server of the tests' own: a cupsd on a socket in a private temporary folder, with its own
// configuration, never the machine's. The process asks for printers only there (CUPS_SERVER is
// set before the first question and the print system keeps it for the life of the process), so
// until the daemon is started the tests see a machine without printers. A queue of the generic
// PostScript driver prints to /dev/null. When the test program ends, passed or failed, the daemon
// is stopped and its whole tree (configuration, logs, cache, queues) removed.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <utility>

#include "fixtures/EventLoop.h"

namespace lumetra::test {

class ServidorCups {
public:
    static constexpr const char* kCupsd = "/usr/sbin/cupsd";

    // The one server of the process: a second would name a socket the print system never asks.
    static ServidorCups& DelProceso() {
        static ServidorCups* servidor = new ServidorCups;  // stopped and removed at exit, below
        return *servidor;
    }

    // Starts the daemon (once); false, the reason in Motivo(), when it cannot start here.
    bool Arranca() {
        if (pid_ > 0) return true;
        if (!QFile::exists(kCupsd)) return Falla(QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(kCupsd));
        if (!carpeta_.isValid()) return Falla("no temporary folder for the print server");
        if (!EscribeConfiguracion()) return Falla("the print server's configuration cannot be written");
        const QByteArray conf = Ruta("cupsd.conf"), ficheros = Ruta("cups-files.conf");
        const pid_t pid = ::fork();
        if (pid < 0) return Falla("fork failed");
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the test
            ::execl(kCupsd, "cupsd", "-f", "-c", conf.constData(), "-s", ficheros.constData(), nullptr);
            ::_exit(127);
        }
        pid_ = pid;
        const bool listo = ProcessEventsUntil([this] { return Responde() || !Vivo(); }, 20000) && Responde();
        if (!listo) {
            Para();
            return Falla("cupsd did not start: " + QString::fromLocal8Bit(Lee("log/error_log")).trimmed());
        }
        return true;
    }
    // A queue of the generic PostScript driver that prints to /dev/null, made the default printer.
    bool AnadeCola(const QString& nombre) {
        if (!Arranca()) return false;
        if (!GeneraPpd()) return false;
        return Ejecuta("lpadmin", {"-p", nombre, "-E", "-v", "file:///dev/null", "-P", carpeta_.filePath("ppd/generic.ppd")}) &&
               Ejecuta("lpadmin", {"-d", nombre});
    }
    bool QuitaCola(const QString& nombre) { return Ejecuta("lpadmin", {"-x", nombre}); }
    QString Motivo() const { return motivo_; }
    // The document of the newest job the server keeps; empty when it keeps none.
    QString UltimoDocumento() const {
        const QDir spool(carpeta_.filePath("spool"));
        const QStringList documentos = spool.entryList({"d*-001"}, QDir::Files, QDir::Name);
        return documentos.isEmpty() ? QString() : spool.filePath(documentos.back());
    }
    // The requests for a job that reached the server so far (every request is logged): one line
    // each, refused ones too.
    QStringList PeticionesDeTrabajo() const {
        QStringList peticiones;
        for (const QString& linea : QString::fromLocal8Bit(Lee("log/access_log")).split('\n', Qt::SkipEmptyParts)) {
            for (const char* operacion : {"Print-Job", "Create-Job", "Send-Document", "Print-URI"}) {
                if (linea.contains(QLatin1String(operacion))) peticiones.append(linea);
            }
        }
        return peticiones;
    }

private:
    ServidorCups() {
        carpeta_.setAutoRemove(true);
        // Before the process asks anything of the print system.
        qputenv("CUPS_SERVER", Ruta("cups.sock"));
        std::atexit([] { DelProceso().Termina(); });
    }
    QByteArray Ruta(const char* nombre) const { return QFile::encodeName(carpeta_.filePath(nombre)); }
    bool Falla(const QString& motivo) {
        motivo_ = motivo;
        return false;
    }
    // False once the daemon has ended (and been reaped).
    bool Vivo() {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = 0;
        return pid_ > 0;
    }
    // A client of the print system, answering in English whatever the test's language.
    static void Lanza(QProcess& p, const QString& programa, const QStringList& argumentos) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("LC_ALL", "C");
        p.setProcessEnvironment(entorno);
        p.start(programa, argumentos);
    }
    bool Responde() const {
        QProcess p;
        Lanza(p, "lpstat", {"-r"});
        return p.waitForFinished(5000) && p.readAllStandardOutput().startsWith("scheduler is running");
    }
    QByteArray Lee(const char* nombre) const {
        QFile f(carpeta_.filePath(nombre));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool Ejecuta(const QString& programa, const QStringList& argumentos) {
        QProcess p;
        Lanza(p, programa, argumentos);
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
        return Falla(programa + ": " + QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    }
    bool EscribeConfiguracion() {
        QDir d(carpeta_.path());
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"}) {
            if (!d.mkpath(sub)) return false;
        }
        QFile::setPermissions(carpeta_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                   QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        const QString raiz = carpeta_.path();
        const QString servidor = QStringLiteral(
                                     "Listen %1/cups.sock\nLogLevel warn\nAccessLogLevel all\nPreserveJobFiles Yes\nBrowsing No\nWebInterface No\n"
                                     "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                                     .arg(raiz);
        const QString ficheros = QStringLiteral(
                                     "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                                     "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                     "PageLog %1/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n")
                                     .arg(raiz);
        // The machine has no filters for PDF documents: the queues take them as they come.
        return Escribe("cupsd.conf", servidor.toUtf8()) && Escribe("cups-files.conf", ficheros.toUtf8()) &&
               Escribe("pdf.convs", "application/pdf application/vnd.cups-raw 0 -\n");
    }
    bool Escribe(const char* nombre, const QByteArray& texto) {
        QFile f(carpeta_.filePath(nombre));
        return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
    }
    // The generic PostScript printer's description, compiled from the driver source that comes
    // with the print server.
    bool GeneraPpd() {
        if (QFile::exists(carpeta_.filePath("ppd/generic.ppd"))) return true;
        return Ejecuta("ppdc", {"-d", carpeta_.filePath("ppd"), "/usr/share/cups/drv/sample.drv"}) &&
               (QFile::exists(carpeta_.filePath("ppd/generic.ppd")) || Falla("ppdc made no generic.ppd"));
    }
    void Para() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    // The server is never destroyed (it outlives the tests' static objects), so its folder goes
    // here, once the daemon no longer writes in it.
    void Termina() {
        Para();
        carpeta_.remove();
    }

    QTemporaryDir carpeta_{QDir::tempPath() + "/lumetra-cups-XXXXXX"};
    pid_t pid_ = 0;
    QString motivo_;
};

// A queue of the test's own print server for the length of a test, the default printer meanwhile.
class ColaDePrueba {
public:
    explicit ColaDePrueba(QString nombre) : nombre_(std::move(nombre)), lista_(Servidor().AnadeCola(nombre_)) {}
    ~ColaDePrueba() {
        if (lista_) Servidor().QuitaCola(nombre_);
    }
    ColaDePrueba(const ColaDePrueba&) = delete;
    ColaDePrueba& operator=(const ColaDePrueba&) = delete;
    // False, the reason in Motivo(), when the queue could not be made.
    bool Lista() const { return lista_; }
    QString Motivo() const { return Servidor().Motivo(); }

private:
    static ServidorCups& Servidor() { return ServidorCups::DelProceso(); }
    QString nombre_;
    bool lista_;
};

}  // namespace lumetra::test
