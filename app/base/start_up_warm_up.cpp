#include "base/start_up_warm_up.h"

#include <QByteArray>
#include <QFile>
#include <QLibraryInfo>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

namespace {

// The plugins a start loads before its start page, in the order it needs them.
constexpr char const* kStartPlugins[] = {
    "platforms/libqxcb.so",       "platforminputcontexts/libcomposeplatforminputcontextplugin.so",
    "sqldrivers/libqsqlite.so",   "imageformats/libqsvg.so",
    "imageformats/libqgif.so",    "imageformats/libqico.so",
    "imageformats/libqjpeg.so",   "tls/libqopensslbackend.so",
    "tls/libqcertonlybackend.so",
};

}  // namespace

StartUpWarmUp::StartUpWarmUp() {
    QByteArray const pluginsPath = QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath)) + '/';
    m_thread = std::thread([pluginsPath] {
        // Loaded as Qt loads its plugins; Qt keeps them for the process, and so
        // does this handle when Qt does not take one (another display).
        for (char const* plugin : kStartPlugins)
            dlopen((pluginsPath + plugin).constData(), RTLD_LAZY | RTLD_LOCAL);
        FcInit();
    });
}

StartUpWarmUp::~StartUpWarmUp() {
    wait();
}

void StartUpWarmUp::wait() {
    if (m_thread.joinable())
        m_thread.join();
}
