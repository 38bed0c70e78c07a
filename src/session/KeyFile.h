#pragma once
// What a site's private key file is, read from its first bytes: a PuTTY key (.ppk) that PuTTY and
// PLink take with -i, an OpenSSH key that PuTTY cannot read until puttygen has converted it, or
// neither; and whether it is protected by a passphrase (a background PLink cannot ask for it).
// Windowless; nothing is ever run or written here.
#include <string>

struct KeyFile {
    enum class Kind {
        Missing,     // no such file
        Unreadable,  // there, but it cannot be read (or is no regular file)
        Putty,       // "PuTTY-User-Key-File-..."
        OpenSsh,     // "-----BEGIN OPENSSH PRIVATE KEY-----" or a PEM private key
        Unknown      // anything else
    };
    Kind kind = Kind::Missing;
    bool passphrase = false;  // the key is encrypted

    static KeyFile Of(const std::string& path);
    // Reads the kind from a key's text (at most its first 64 kB count).
    static KeyFile FromText(const std::string& text);
};
