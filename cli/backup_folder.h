#pragma once
// One shifter's backups folder, held open so that everything done in it
// stays in it: no link is followed from the data folder down, each folder is
// this user's own, and a backup never replaces a file that exists.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvex::cli {

class BackupFolder {
public:
    // The folder `name` under root (as BackupsRoot gives it, ending in
    // korvex-tool/backups). The data folder above korvex-tool is the user's
    // to place (it may be a link, as ~/.local/share often is); from there down
    // every folder, and every folder this call creates, is opened without
    // following a link and must be a folder this user owns. backups and the
    // shifter's folder are made private (0700). nullopt with problem empty:
    // the folder does not exist and create is false; with problem set: a
    // folder was refused or could not be made.
    static std::optional<BackupFolder> Open(const std::filesystem::path& root,
                                            const std::string& name, bool create,
                                            std::string& problem);

    BackupFolder(BackupFolder&& other) noexcept;
    BackupFolder& operator=(BackupFolder&&) = delete;
    BackupFolder(const BackupFolder&) = delete;
    ~BackupFolder();

    const std::filesystem::path& Path() const { return m_path; }

    // The regular files (never a link) whose names are backup names.
    std::vector<std::string> BackupNames() const;

    // A backup's text; nullopt if it is no longer a regular file or cannot be
    // read as a calibration file's text.
    std::optional<std::string> Read(const std::string& name) const;

    // Writes contents as a new private (0600) file under the first free name
    // of stem ("stem.json", "stem-2.json", ...), never over an existing entry
    // of any kind, flushed to disk with the folder. The name taken, or nullopt
    // with why in problem.
    std::optional<std::string> Create(const std::string& stem, const std::string& contents,
                                      std::string& problem);

    // Takes the entry away (a link itself, never what it leads to).
    void Remove(const std::string& name);

private:
    BackupFolder(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd = -1;
    std::filesystem::path m_path;
};

}  // namespace korvex::cli
