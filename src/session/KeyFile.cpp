#include "session/KeyFile.h"

#include <fstream>
#include <sys/stat.h>

namespace {
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The start of the base64 body after the first line, decoded (enough for the cipher name).
std::string DecodedStart(const std::string& text, size_t bytes)
{
    size_t at = text.find('\n');
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (size_t i = at == std::string::npos ? text.size() : at + 1; i < text.size() && out.size() < bytes; ++i) {
        if (text[i] == '-')
            break;
        const int value = Base64Value(text[i]);
        if (value < 0)
            continue;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}
}  // namespace

KeyFile KeyFile::FromText(const std::string& text)
{
    KeyFile key;
    if (StartsWith(text, "PuTTY-User-Key-File-")) {
        key.kind = Kind::Putty;
        // Its second line names the encryption: "Encryption: none" for a key without passphrase.
        const size_t line = text.find("\nEncryption: ");
        key.passphrase = line != std::string::npos && text.compare(line + 13, 4, "none") != 0;
    } else if (StartsWith(text, "-----BEGIN OPENSSH PRIVATE KEY-----")) {
        key.kind = Kind::OpenSsh;
        // "openssh-key-v1\0", then the cipher name as a 32-bit length and text: "none" unencrypted.
        const std::string body = DecodedStart(text, 64);
        const size_t at = 15;
        if (body.size() >= at + 4) {
            const size_t length = (static_cast<unsigned char>(body[at]) << 24) |
                                  (static_cast<unsigned char>(body[at + 1]) << 16) |
                                  (static_cast<unsigned char>(body[at + 2]) << 8) |
                                  static_cast<unsigned char>(body[at + 3]);
            key.passphrase = body.compare(at + 4, length, "none") != 0;
        }
    } else if (StartsWith(text, "-----BEGIN ") && text.find(" PRIVATE KEY-----") != std::string::npos &&
               text.find(" PRIVATE KEY-----") < text.find('\n')) {
        key.kind = Kind::OpenSsh;
        key.passphrase = text.find("Proc-Type: 4,ENCRYPTED") != std::string::npos ||
                         StartsWith(text, "-----BEGIN ENCRYPTED PRIVATE KEY-----");
    } else {
        key.kind = Kind::Unknown;
    }
    return key;
}

KeyFile KeyFile::Of(const std::string& path)
{
    KeyFile key;
    struct stat status {};
    if (path.empty() || stat(path.c_str(), &status) != 0)
        return key;
    key.kind = Kind::Unreadable;
    if (!S_ISREG(status.st_mode))
        return key;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return key;
    std::string text(65536, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    if (in.bad())
        return key;
    text.resize(static_cast<size_t>(in.gcount()));
    return FromText(text);
}
