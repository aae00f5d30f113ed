#pragma once

#include <memory>
#include <optional>
#include <string>

#include "box_file_store.h"
#include "pellik/box_cipher.h"
#include "pellik/file_env.h"
#include "pellik/notice_sink.h"

namespace pellik {

// Makes the file backends of boxes. The files of a box named n in folder d
// are d/n.pellik (the frames), d/n.pellikc (only during or after an
// interrupted compaction) and d/n.lock (while the box is open).
//
// Before any of a box's files is read, repaired or rewritten, the factory
// takes the exclusive lock on its ".lock" file; a box that another process
// has open is refused with a StorageError and none of its files is touched.
class BoxFileFactory {
public:
    // The boxes' notices go to `notices`; both must outlive the factory and
    // the stores it makes.
    explicit BoxFileFactory(FileEnv& env = FileEnv::posix(), NoticeSink& notices = standardOutputNotices())
        : env_(env), notices_(notices) {}

    // Creates the folder (0700, with parents) when missing, locks the box,
    // repairs an interrupted compaction and opens the box file (creating an
    // empty one, 0600). `name` must be a normalised box name. Raises
    // StorageError "You need to initialize Pellik or provide a path to store
    // the box." without a folder.
    std::unique_ptr<BoxFileStore> open(const std::string& name, const std::optional<std::string>& directory,
                                       std::shared_ptr<const BoxCipher> cipher);

    // Deletes the files of a box that is not open: ".pellik", ".pellikc" and
    // ".lock", each when it exists. Side files of recovered damage stay.
    // Raises StorageError when the folder is missing or another process has
    // the box open (then nothing is deleted).
    void deleteBox(const std::string& name, const std::optional<std::string>& directory);

    FileEnv& env() { return env_; }

private:
    // Recovery of an interrupted compaction; the box's lock must be held.
    // Returns the box file, open for reading and writing.
    std::unique_ptr<File> findBoxFile(const std::string& boxPath, const std::string& compactionPath,
                                      const std::string& directory);

    FileEnv& env_;
    NoticeSink& notices_;
};

}  // namespace pellik
