#pragma once
// A test's own temporary folder named by TMPDIR while it lives.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace lumetra::test {

// TMPDIR names a folder of its own for its lifetime, so that a draft left behind shows there.
class CarpetaTemporalPropia {
public:
    CarpetaTemporalPropia() : anterior_(qgetenv("TMPDIR")), teniaValor_(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(carpeta_.path()));
    }
    ~CarpetaTemporalPropia() {
        if (teniaValor_) {
            qputenv("TMPDIR", anterior_);
        } else {
            qunsetenv("TMPDIR");
        }
    }
    CarpetaTemporalPropia(const CarpetaTemporalPropia&) = delete;
    CarpetaTemporalPropia& operator=(const CarpetaTemporalPropia&) = delete;
    QStringList Ficheros() const { return QDir(carpeta_.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir carpeta_;
    QByteArray anterior_;
    bool teniaValor_;
};

}  // namespace lumetra::test
