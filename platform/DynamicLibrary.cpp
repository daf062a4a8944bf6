/*
 * Builds an absolute lib<name>.so path, opens it with dlopen, and keeps the handle until
 * destruction, when dlclose releases it; exports are fetched with dlsym on that handle.
 */
#include "DynamicLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace lumetra {

QString ProgramDirectory() {
    // Without an application object, the executable's link in /proc is resolved and its last path
    // component dropped.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const QString& name, QString* error) {
    return LoadFrom(ProgramDirectory(), name, error);
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::LoadFrom(const QString& folder,
                                                         const QString& name, QString* error) {
    // dlopen searches only for names without a slash; an absolute path is taken as it stands.
    const QString path = QFileInfo(folder).absoluteFilePath() + QStringLiteral("/lib") + name +
                         QStringLiteral(".so");
    // RTLD_NOW resolves every symbol at load, so unresolved references fail here rather than at a
    // later call.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) *error = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, path));
}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void* DynamicLibrary::Export(const char* name) const { return dlsym(handle_, name); }

}  // namespace lumetra
