#pragma once
// The upgrade script that travels inside the programs as a Qt resource.

#include <QFile>
#include <memory>

namespace velkor::upgrade {

inline constexpr const char* BundledScriptPath = ":/MEM/Zdroj";

// The bundled script opened for reading; null when it cannot be opened.
std::unique_ptr<QFile> OpenBundledScript();
// A script file, or the bundled script when path is empty; null when it
// cannot be opened.
std::unique_ptr<QFile> OpenScript(const QString& path);

}  // namespace velkor::upgrade
