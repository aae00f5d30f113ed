/*
 * Finds, restores or creates the file behind a box and hands it to a BoxFileStore together with
 * its lock. Both open and deleteBox normalize the name, derive the same paths from it and take the
 * lock before they touch the box files. findBoxFile decides between the box file and a compaction
 * file left beside it.
 */
#include "box_file_factory.h"

#include "box_name.h"

namespace pellik {

namespace {

// The directory must hold a value, which both callers check first. "/data/" becomes "/data", while
// "/" stays as it is.
std::string folderOf(const std::optional<std::string>& directory) {
    std::string dir = *directory;
    if (!dir.empty() && dir.back() == '/' && dir.size() > 1) dir.pop_back();
    return dir;
}

constexpr const char* kIsolatedWarning =
    "\u26a0\ufe0f WARNING: PELLIK MULTI-ISOLATE RISK DETECTED \u26a0\ufe0f\n\n"
    "You are opening this box with Pellik, but this box was previously opened with\n"
    "IsolatedPellik. This can lead to DATA CORRUPTION as Pellik boxes are not designed\n"
    "for concurrent access across isolates. Each isolate would maintain its own box\n"
    "cache, potentially causing data inconsistency and corruption.\n\n"
    "RECOMMENDED ACTIONS:\n"
    "- ALWAYS use IsolatedPellik to perform box operations when working with multiple\n"
    "  isolates\n";

}  // namespace

std::unique_ptr<BoxFileStore> BoxFileFactory::open(const std::string& name, const std::optional<std::string>& directory,
                                                   std::shared_ptr<const BoxCipher> cipher) {
    if (!directory || directory->empty()) {
        throw StorageError("You need to initialize Pellik or provide a path to store the box.");
    }
    const std::string n = normalizeBoxName(name);
    const std::string dir = folderOf(directory);
    env_.createDirectories(dir);

    const std::string boxPath = dir + "/" + n + ".pellik";
    const std::string compactionPath = dir + "/" + n + ".pellikc";
    auto lock = BoxLock::acquire(env_, dir + "/" + n + ".lock", n);
    try {
        // Must come before lock->write below, which replaces the record of the previous user.
        if (lock->previousRecord().isolated) notices_.notice(kIsolatedWarning);
        auto boxFile = findBoxFile(boxPath, compactionPath, dir);
        lock->write(LockFileRecord{});
        return std::make_unique<BoxFileStore>(env_, notices_, n, dir, std::move(cipher), std::move(lock),
                                              std::move(boxFile));
    } catch (...) {
        // The box did not open: its lock file goes, as on close.
        try {
            // An error while removing the lock is dropped, so the caller gets the one that stopped
            // the opening.
            lock->releaseAndRemove(env_);
        } catch (...) {
        }
        throw;
    }
}

// If the box file exists it wins and a leftover compaction file is removed. With only the
// compaction file, that one takes the box file's name. With neither, a new file is created.
std::unique_ptr<File> BoxFileFactory::findBoxFile(const std::string& boxPath, const std::string& compactionPath,
                                                  const std::string& directory) {
    if (env_.exists(boxPath)) {
        // Opening refuses anything but a regular file, before the
        // compaction file (perhaps the only good copy then) is touched.
        auto file = env_.open(boxPath, OpenMode::ReadWrite);
        // The compaction never replaced the box file, which is whole.
        if (env_.exists(compactionPath)) env_.remove(compactionPath);
        return file;
    }
    if (env_.exists(compactionPath)) {
        notices_.notice("Restoring compacted file.");
        env_.rename(compactionPath, boxPath);
        // Makes the rename itself durable before the file is used; without it a crash could bring
        // back the old name.
        env_.syncDirectory(directory);
        return env_.open(boxPath, OpenMode::ReadWrite);
    }
    return env_.open(boxPath, OpenMode::ReadWriteCreate);
}

void BoxFileFactory::deleteBox(const std::string& name, const std::optional<std::string>& directory) {
    if (!directory || directory->empty()) {
        throw StorageError("Invalid argument (path): the folder of the box must be given.");
    }
    const std::string n = normalizeBoxName(name);
    const std::string dir = folderOf(directory);
    // No folder means no box, so nothing is deleted and, unlike in open, no folder is created.
    if (!env_.isDirectory(dir)) return;
    const std::string lockPath = dir + "/" + n + ".lock";
    auto lock = BoxLock::acquire(env_, lockPath, n);
    for (const char* extension : {".pellik", ".pellikc"}) {
        const std::string path = dir + "/" + n + extension;
        if (env_.exists(path)) env_.remove(path);
    }
    // Last, so that both files are removed while the lock is still held.
    lock->releaseAndRemove(env_);
}

}  // namespace pellik
