#include "upgrader/BundledScript.h"

// The resource lives in a static library: naming its initialiser here makes
// every program that opens the script link it in.
static void InitBundledScript() { Q_INIT_RESOURCE(upgrade_script); }

namespace velkor::upgrade {

std::unique_ptr<QFile> OpenBundledScript() {
    InitBundledScript();
    return OpenScript(QString::fromLatin1(BundledScriptPath));
}

std::unique_ptr<QFile> OpenScript(const QString& path) {
    if (path.isEmpty()) return OpenBundledScript();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) return nullptr;
    return file;
}

}  // namespace velkor::upgrade
