#include "database/encrypted_vfs.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <span>
#include <vector>

#include <sqlite3.h>

#include "database/content_cipher.h"

namespace korvi::database {
namespace {

// What SQLite learns of any failure the layer finds itself.
constexpr int kLayerFailure = SQLITE_ERROR;

// The layer's state in front of the wrapped file object: the method table pointer,
// the header as read or written, and whether the file is shown as empty.
struct LayerFile {
    sqlite3_file base;
    std::array<std::uint8_t, kFileHeaderSize> header;
    bool empty;
};
constexpr int kLayerStateSize = 32;
static_assert(sizeof(LayerFile) <= kLayerStateSize);

constexpr auto kHeaderOffset = static_cast<sqlite3_int64>(kFileHeaderSize);

LayerFile* layerOf(sqlite3_file* file) {
    return reinterpret_cast<LayerFile*>(file);
}

sqlite3_file* wrappedOf(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kLayerStateSize);
}

sqlite3_vfs* defaultOf(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

CounterBlock counterBaseOf(sqlite3_file* file) {
    auto const& header = layerOf(file)->header;
    CounterBlock base;
    std::copy(header.begin() + kFileMagic.size(), header.end(), base.begin());
    return base;
}

// --- file methods: read, write, truncate and size shift past the header ---

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (layerOf(file)->empty) {
        std::fill_n(static_cast<std::uint8_t*>(buffer), amount, std::uint8_t{0});
        return SQLITE_IOERR_SHORT_READ;
    }
    sqlite3_file* wrapped = wrappedOf(file);
    int const rc = wrapped->pMethods->xRead(wrapped, buffer, amount, offset + kHeaderOffset);
    // A short read's zero-filled tail must stay zeros; nothing is deciphered then.
    if (rc != SQLITE_OK)
        return rc;
    std::span bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(amount));
    return cipherContent(counterBaseOf(file), static_cast<std::uint64_t>(offset), bytes) ? SQLITE_OK : kLayerFailure;
}

int fileWrite(sqlite3_file* file, void const* buffer, int amount, sqlite3_int64 offset) {
    auto const* source = static_cast<std::uint8_t const*>(buffer);
    std::vector<std::uint8_t> enciphered(source, source + amount);
    if (!cipherContent(counterBaseOf(file), static_cast<std::uint64_t>(offset), enciphered))
        return kLayerFailure;
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xWrite(wrapped, enciphered.data(), amount, offset + kHeaderOffset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xTruncate(wrapped, size + kHeaderOffset);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (layerOf(file)->empty) {
        *size = 0;
        return SQLITE_OK;
    }
    sqlite3_file* wrapped = wrappedOf(file);
    int const rc = wrapped->pMethods->xFileSize(wrapped, size);
    if (rc == SQLITE_OK)
        *size = std::max(*size, kHeaderOffset) - kHeaderOffset;
    return rc;
}

// --- file methods passed to the wrapped file ---

int fileClose(sqlite3_file* file) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xClose(wrapped);
}

int fileSync(sqlite3_file* file, int flags) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xSync(wrapped, flags);
}

int fileLock(sqlite3_file* file, int level) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xLock(wrapped, level);
}

int fileUnlock(sqlite3_file* file, int level) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xUnlock(wrapped, level);
}

int fileCheckReservedLock(sqlite3_file* file, int* reserved) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xCheckReservedLock(wrapped, reserved);
}

int fileControl(sqlite3_file* file, int operation, void* argument) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xFileControl(wrapped, operation, argument);
}

int fileSectorSize(sqlite3_file* file) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xSectorSize(wrapped);
}

int fileDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xDeviceCharacteristics(wrapped);
}

int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xShmMap(wrapped, region, size, extend, memory);
}

int fileShmLock(sqlite3_file* file, int offset, int count, int flags) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xShmLock(wrapped, offset, count, flags);
}

void fileShmBarrier(sqlite3_file* file) {
    sqlite3_file* wrapped = wrappedOf(file);
    wrapped->pMethods->xShmBarrier(wrapped);
}

int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xShmUnmap(wrapped, deleteFlag);
}

// Memory-mapped access would bypass the cipher; SQLite's map size is 0 by default
// and the engine never raises it, so the wrapped file never maps anything.
int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xFetch(wrapped, offset, amount, pointer);
}

int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
    sqlite3_file* wrapped = wrappedOf(file);
    return wrapped->pMethods->xUnfetch(wrapped, offset, pointer);
}

constexpr sqlite3_io_methods methodTable(int version) {
    return sqlite3_io_methods{
        .iVersion = version,
        .xClose = fileClose,
        .xRead = fileRead,
        .xWrite = fileWrite,
        .xTruncate = fileTruncate,
        .xSync = fileSync,
        .xFileSize = fileSize,
        .xLock = fileLock,
        .xUnlock = fileUnlock,
        .xCheckReservedLock = fileCheckReservedLock,
        .xFileControl = fileControl,
        .xSectorSize = fileSectorSize,
        .xDeviceCharacteristics = fileDeviceCharacteristics,
        .xShmMap = fileShmMap,
        .xShmLock = fileShmLock,
        .xShmBarrier = fileShmBarrier,
        .xShmUnmap = fileShmUnmap,
        .xFetch = fileFetch,
        .xUnfetch = fileUnfetch,
    };
}

// One table per method-table version, so that each file announces the version of
// the file it wraps without a shared table being rewritten under other threads.
constexpr std::array<sqlite3_io_methods, 3> s_methodTables{methodTable(1), methodTable(2), methodTable(3)};

sqlite3_io_methods const* methodsLike(sqlite3_io_methods const* wrapped) {
    auto const index = std::clamp(wrapped->iVersion, 1, static_cast<int>(s_methodTables.size())) - 1;
    return &s_methodTables[static_cast<std::size_t>(index)];
}

// --- opening ---

bool hasMagic(std::array<std::uint8_t, kFileHeaderSize> const& header) {
    return std::equal(kFileMagic.begin(), kFileMagic.end(), header.begin());
}

// A journal whose header is all zeros was cut short by a power loss before its data
// reached the disk: SQLite had not synced it, so the database was not touched yet.
bool isUnsyncedHeader(std::array<std::uint8_t, kFileHeaderSize> const& header) {
    return std::all_of(header.begin(), header.end(), [](std::uint8_t byte) { return byte == 0; });
}

bool drawHeader(std::array<std::uint8_t, kFileHeaderSize>& header) {
    std::copy(kFileMagic.begin(), kFileMagic.end(), header.begin());
    try {
        std::random_device device("default");
        for (std::size_t i = kFileMagic.size(); i < header.size(); ++i)
            header[i] = static_cast<std::uint8_t>(device() & 0xff);
        return true;
    } catch (...) {
        return false;
    }
}

// A journal shorter than the header was torn by a crash before its header was whole,
// so it holds nothing to roll back. Refusing it would fail SQLite's hot-journal check
// on every later open; it reads as empty instead, and a write starts it afresh.
bool isJournal(int flags) {
    return (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL)) != 0;
}

int vfsOpen(sqlite3_vfs* vfs, char const* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* const base = defaultOf(vfs);
    LayerFile* const layer = layerOf(file);
    sqlite3_file* const wrapped = wrappedOf(file);
    layer->base.pMethods = nullptr;
    layer->empty = false;
    wrapped->pMethods = nullptr;
    int rc = base->xOpen(base, name, wrapped, flags, outFlags);
    // Once the wrapped file has methods SQLite must close it through ours, even when
    // this open fails.
    if (wrapped->pMethods)
        layer->base.pMethods = methodsLike(wrapped->pMethods);
    if (rc != SQLITE_OK)
        return rc;

    sqlite3_int64 size = 0;
    rc = wrapped->pMethods->xFileSize(wrapped, &size);
    if (rc != SQLITE_OK)
        return rc;
    bool const writable = (flags & SQLITE_OPEN_READWRITE) != 0;
    if (size >= kHeaderOffset) {
        rc = wrapped->pMethods->xRead(wrapped, layer->header.data(), static_cast<int>(kFileHeaderSize), 0);
        if (rc != SQLITE_OK)
            return rc;
        if (hasMagic(layer->header))
            return SQLITE_OK;
        if (!isJournal(flags) || !isUnsyncedHeader(layer->header))
            return kLayerFailure;
        layer->empty = !writable;
        if (!writable)
            return SQLITE_OK;
    }
    if (size != 0 || !writable) {
        if (!isJournal(flags))
            return kLayerFailure;
        // Every read of it lies past its end: a short read of zeros, an empty journal.
        if (!writable)
            return SQLITE_OK;
        rc = wrapped->pMethods->xTruncate(wrapped, 0);
        if (rc != SQLITE_OK)
            return rc;
    }
    if (!drawHeader(layer->header))
        return kLayerFailure;
    return wrapped->pMethods->xWrite(wrapped, layer->header.data(), static_cast<int>(kFileHeaderSize), 0);
}

// --- VFS methods passed to the default VFS ---

int vfsDelete(sqlite3_vfs* vfs, char const* name, int syncDirectory) {
    return defaultOf(vfs)->xDelete(defaultOf(vfs), name, syncDirectory);
}

int vfsAccess(sqlite3_vfs* vfs, char const* name, int flags, int* result) {
    return defaultOf(vfs)->xAccess(defaultOf(vfs), name, flags, result);
}

int vfsFullPathname(sqlite3_vfs* vfs, char const* name, int size, char* output) {
    return defaultOf(vfs)->xFullPathname(defaultOf(vfs), name, size, output);
}

void* vfsDlOpen(sqlite3_vfs* vfs, char const* name) {
    return defaultOf(vfs)->xDlOpen(defaultOf(vfs), name);
}

void vfsDlError(sqlite3_vfs* vfs, int size, char* message) {
    defaultOf(vfs)->xDlError(defaultOf(vfs), size, message);
}

void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, char const* symbol))(void) {
    return defaultOf(vfs)->xDlSym(defaultOf(vfs), handle, symbol);
}

void vfsDlClose(sqlite3_vfs* vfs, void* handle) {
    defaultOf(vfs)->xDlClose(defaultOf(vfs), handle);
}

int vfsRandomness(sqlite3_vfs* vfs, int size, char* output) {
    return defaultOf(vfs)->xRandomness(defaultOf(vfs), size, output);
}

int vfsSleep(sqlite3_vfs* vfs, int microseconds) {
    return defaultOf(vfs)->xSleep(defaultOf(vfs), microseconds);
}

int vfsCurrentTime(sqlite3_vfs* vfs, double* now) {
    return defaultOf(vfs)->xCurrentTime(defaultOf(vfs), now);
}

int vfsGetLastError(sqlite3_vfs* vfs, int size, char* message) {
    return defaultOf(vfs)->xGetLastError(defaultOf(vfs), size, message);
}

int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    return defaultOf(vfs)->xCurrentTimeInt64(defaultOf(vfs), now);
}

int vfsSetSystemCall(sqlite3_vfs* vfs, char const* name, sqlite3_syscall_ptr call) {
    return defaultOf(vfs)->xSetSystemCall(defaultOf(vfs), name, call);
}

sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs* vfs, char const* name) {
    return defaultOf(vfs)->xGetSystemCall(defaultOf(vfs), name);
}

char const* vfsNextSystemCall(sqlite3_vfs* vfs, char const* name) {
    return defaultOf(vfs)->xNextSystemCall(defaultOf(vfs), name);
}

}  // namespace

void registerEncryptedVfs() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        sqlite3_vfs* const base = sqlite3_vfs_find(nullptr);
        if (!base)
            return;
        // Registered records must live as long as the process.
        static sqlite3_vfs s_layer{};
        s_layer.iVersion = base->iVersion;
        s_layer.szOsFile = base->szOsFile + kLayerStateSize;
        s_layer.mxPathname = base->mxPathname;
        s_layer.zName = kEncryptedVfsName;
        s_layer.pAppData = base;
        s_layer.xOpen = vfsOpen;
        s_layer.xDelete = vfsDelete;
        s_layer.xAccess = vfsAccess;
        s_layer.xFullPathname = vfsFullPathname;
        s_layer.xDlOpen = vfsDlOpen;
        s_layer.xDlError = vfsDlError;
        s_layer.xDlSym = vfsDlSym;
        s_layer.xDlClose = vfsDlClose;
        s_layer.xRandomness = vfsRandomness;
        s_layer.xSleep = vfsSleep;
        s_layer.xCurrentTime = vfsCurrentTime;
        s_layer.xGetLastError = vfsGetLastError;
        s_layer.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        s_layer.xSetSystemCall = vfsSetSystemCall;
        s_layer.xGetSystemCall = vfsGetSystemCall;
        s_layer.xNextSystemCall = vfsNextSystemCall;
        sqlite3_vfs_register(&s_layer, 0);
    });
}

}  // namespace korvi::database
