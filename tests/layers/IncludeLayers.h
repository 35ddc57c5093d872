#pragma once
// The include rule between the source folders: each folder has a tier, and a file includes only
// from its own folder and from folders of lower tiers. So nothing reaches up, and folders of one
// tier (the feature folders, the libraries) never reach into each other: what two of them share
// must move below both.
#include <map>
#include <string>
#include <vector>

namespace layers {

struct Folder {
    std::string path; // relative to the source root, without a trailing '/'
    int tier;
};

// The source folders as they stand, lowest tier first.
const std::vector<Folder>& SourceFolders();

// The folder a path (a file, or an include as written) lies in: the longest listed folder that
// is a prefix of it; empty when none is.
std::string FolderOf(const std::vector<Folder>& folders, const std::string& path);

// The quoted includes of a source text, in order.
std::vector<std::string> QuotedIncludes(const std::string& text);

// Every include that breaks the rule, as "file: include": files maps each file's path to its text.
std::vector<std::string> Violations(const std::vector<Folder>& folders, const std::map<std::string, std::string>& files);

} // namespace layers
