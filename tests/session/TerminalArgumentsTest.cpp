#include "session/KeyFile.h"
#include "session/PuttySessions.h"
#include "session/SiteValueCheck.h"
#include "session/TerminalArguments.h"

#include <gtest/gtest.h>

namespace {
using Items = std::vector<std::string>;

struct Composition {
    const char* description;
    std::string location, protocol, host, port, user, password;
    Items expected;
};

const Composition kCompositions[] = {
    {"ssh with user and password logs in by itself", "/usr/bin/putty", "ssh", "db1", "22", "root", "pw",
     {"/usr/bin/putty", "-load", "Default Settings", "-ssh", "db1", "-P", "22", "-l", "root", "-pw", "pw"}},
    {"ssh with only a user logs in as that user through the agent or a key", "/usr/bin/putty", "ssh", "db1", "22",
     "root", "", {"/usr/bin/putty", "-load", "Default Settings", "-ssh", "db1", "-P", "22", "-l", "root"}},
    {"ssh with only a password gets no login", "/usr/bin/putty", "ssh", "db1", "22", "", "pw",
     {"/usr/bin/putty", "-load", "Default Settings", "-ssh", "db1", "-P", "22"}},
    {"SSH in capitals is not ssh", "/usr/bin/putty", "SSH", "db1", "22", "root", "pw",
     {"/usr/bin/putty", "-load", "Default Settings", "-SSH", "db1", "-P", "22"}},
    {"telnet with port 23 ends at the port", "/usr/bin/putty", "telnet", "router", "23", "admin", "pw",
     {"/usr/bin/putty", "-load", "Default Settings", "-telnet", "router", "-P", "23"}},
    {"an empty port is still passed", "/usr/bin/putty", "ssh", "db1", "", "", "",
     {"/usr/bin/putty", "-load", "Default Settings", "-ssh", "db1", "-P", ""}},
    {"blanks and shell characters stay inside their argument", "/opt/my putty/putty", "ssh", "db 1", "22",
     "o'brien", "a b;$(rm -rf ~)\"",
     {"/opt/my putty/putty", "-load", "Default Settings", "-ssh", "db 1", "-P", "22", "-l", "o'brien", "-pw",
      "a b;$(rm -rf ~)\""}},
};
}  // namespace

TEST(TerminalArguments, PuttyArgumentsFollowTheSite)
{
    for (const Composition& c : kCompositions) {
        TerminalArguments arguments =
            TerminalArguments::ForPutty(c.location, c.protocol, c.host, c.port, c.user, c.password);
        EXPECT_EQ(arguments.Items(), c.expected) << c.description;
        std::vector<const char*> argv = arguments.Argv();
        ASSERT_EQ(argv.size(), c.expected.size() + 1) << c.description;
        EXPECT_EQ(argv.back(), nullptr) << c.description;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_STREQ(argv[i], c.expected[i].c_str()) << c.description;
    }
}

TEST(TerminalArguments, KeyFileAndSavedSessionGoWhereTheyCount)
{
    // The saved session replaces "Default Settings" and comes first; the site's own values follow
    // it and win. The key is an SSH matter only, and never brings a password along.
    const TerminalArguments::Login login{"/home/me/keys/db 1.ppk", "Office proxy"};
    EXPECT_EQ(TerminalArguments::ForPutty("putty", "ssh", "db1", "2222", "root", "", "", login).Items(),
              (Items{"putty", "-load", "Office proxy", "-ssh", "db1", "-P", "2222", "-l", "root", "-i",
                     "/home/me/keys/db 1.ppk"}));
    TerminalArguments both = TerminalArguments::ForPutty("putty", "ssh", "db1", "22", "root", "pw", "", login);
    EXPECT_EQ(both.Items(), (Items{"putty", "-load", "Office proxy", "-ssh", "db1", "-P", "22", "-l", "root", "-pw",
                                   "pw", "-i", "/home/me/keys/db 1.ppk"}));
    EXPECT_TRUE(both.HasPassword());
    EXPECT_EQ(TerminalArguments::ForPutty("putty", "telnet", "sw1", "23", "admin", "", "", login).Items(),
              (Items{"putty", "-load", "Office proxy", "-telnet", "sw1", "-P", "23"}));

    // PLink without a password: -l with the key or the agent, -batch so that a passphrase is a
    // failure, never a question; no -pw anywhere.
    TerminalArguments agent = TerminalArguments::ForPlink("plink", "db1", "22", "root", "", "uname");
    EXPECT_EQ(agent.Items(), (Items{"plink", "-ssh", "db1", "-P", "22", "-l", "root", "-batch", "uname"}));
    EXPECT_FALSE(agent.HasPassword());
    EXPECT_EQ(TerminalArguments::ForPlink("plink", "db1", "", "root", "", "uname", true, "/k.ppk").Items(),
              (Items{"plink", "-ssh", "db1", "-l", "root", "-i", "/k.ppk", "-batch", "-share", "uname"}));
}

TEST(TerminalArguments, ConfigurationStartsPuttyAlone)
{
    EXPECT_EQ(TerminalArguments::ForPuttyConfiguration("/usr/bin/putty").Items(), Items{"/usr/bin/putty"});
}

TEST(TerminalArguments, LogLineNeverShowsThePassword)
{
    TerminalArguments arguments =
        TerminalArguments::ForPutty("/opt/my putty/putty", "ssh", "db1", "", "root", "top secret");
    std::string line = arguments.ForLog();
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_EQ(line, "\"/opt/my putty/putty\" -load \"Default Settings\" -ssh db1 -P \"\" -l root -pw ********");

    // Only the password is hidden, whatever the other arguments read.
    std::string tricky = TerminalArguments::ForPutty("putty", "ssh", "-pw", "22", "-pw", "x y").ForLog();
    EXPECT_EQ(tricky, "putty -load \"Default Settings\" -ssh -pw -P 22 -l -pw -pw ********");
}

TEST(TerminalArguments, PlinkGetsThePortOnlyWhenThereIsOneAndTheCommandAsOneArgument)
{
    const std::string command = "ps -e -o 'pid,comm'|sort -k3nr|egrep -v PID";
    EXPECT_EQ(TerminalArguments::ForPlink("/usr/bin/plink", "db 1", "2222", "o'brien", "a b;$x", command).Items(),
              (Items{"/usr/bin/plink", "-ssh", "db 1", "-P", "2222", "-l", "o'brien", "-pw", "a b;$x", "-batch",
                     command}));
    TerminalArguments noPort = TerminalArguments::ForPlink("plink", "db1", "", "root", "top secret", "uname");
    EXPECT_EQ(noPort.Items(), (Items{"plink", "-ssh", "db1", "-l", "root", "-pw", "top secret", "-batch", "uname"}));
    EXPECT_EQ(noPort.ForLog(), "plink -ssh db1 -l root -pw ******** -batch uname");

    // A shared run says so before its command; the question whether a connection can be shared
    // names the same host, port and user, without any password.
    EXPECT_EQ(TerminalArguments::ForPlink("plink", "db1", "22", "root", "pw", "uname", true).Items(),
              (Items{"plink", "-ssh", "db1", "-P", "22", "-l", "root", "-pw", "pw", "-batch", "-share", "uname"}));
    TerminalArguments check = TerminalArguments::ForPlinkShareCheck("plink", "db1", "22", "root");
    EXPECT_EQ(check.Items(), (Items{"plink", "-shareexists", "-ssh", "db1", "-P", "22", "-l", "root"}));
    EXPECT_FALSE(check.HasPassword());
}

TEST(TerminalArguments, KeyFilesAreToldApartByTheirText)
{
    struct Case {
        const char* description;
        std::string text;
        KeyFile::Kind kind;
        bool passphrase;
    };
    // The body of "openssh-key-v1\0" with cipher "none", and with "aes256-ctr", in base64.
    const Case cases[] = {
        {"ppk without passphrase", "PuTTY-User-Key-File-3: ssh-ed25519\nEncryption: none\n", KeyFile::Kind::Putty,
         false},
        {"ppk with passphrase", "PuTTY-User-Key-File-3: ssh-ed25519\nEncryption: aes256-cbc\n",
         KeyFile::Kind::Putty, true},
        {"OpenSSH key without passphrase",
         "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ==\n", KeyFile::Kind::OpenSsh,
         false},
        {"OpenSSH key with passphrase",
         "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAACmFlczI1Ni1jdHI=\n", KeyFile::Kind::OpenSsh,
         true},
        {"PEM key with passphrase", "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n",
         KeyFile::Kind::OpenSsh, true},
        {"a public key is no private key", "ssh-ed25519 AAAAC3Nza me@host\n", KeyFile::Kind::Unknown, false},
        {"binary junk", std::string("\0\xff-----BEGIN", 10), KeyFile::Kind::Unknown, false},
        {"a cut-off OpenSSH key", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Bl", KeyFile::Kind::OpenSsh, false},
    };
    for (const Case& c : cases) {
        KeyFile key = KeyFile::FromText(c.text);
        EXPECT_EQ(key.kind, c.kind) << c.description;
        EXPECT_EQ(key.passphrase, c.passphrase) << c.description;
    }
    EXPECT_EQ(KeyFile::Of("/nonexistent/key.ppk").kind, KeyFile::Kind::Missing);
    EXPECT_EQ(KeyFile::Of("/tmp").kind, KeyFile::Kind::Unreadable);

    // Key paths and session names are refused like any other value that would become an option.
    EXPECT_EQ(SiteValueCheck::Of("ssh", "db1", "22", "root", "", "-pgpfp", "").problem,
              SiteValueCheck::Problem::LikeAnOption);
    EXPECT_STREQ(SiteValueCheck::Of("ssh", "db1", "22", "root", "", "", "-proxycmd").field, "PuTTY settings");
    EXPECT_EQ(SiteValueCheck::Of("ssh", "db1", "22", "root", "", "/k\n.ppk", "").problem,
              SiteValueCheck::Problem::ControlCharacter);
    EXPECT_FALSE(SiteValueCheck::Of("ssh", "db1", "22", "root", "", "/k.ppk", "My host"));

    EXPECT_EQ(PuttySessions::Decode("My%20host%2Fprod"), "My host/prod");
    EXPECT_EQ(PuttySessions::Decode("100%"), "100%");
    EXPECT_EQ(PuttySessions::Decode("a%zz%4"), "a%zz%4");
    auto settings = PuttySessions::Parse("HostName=db1\\\nPortNumber=2222\\\r\nnoequals\\\n=x\\\nUserName=\\\n");
    EXPECT_EQ(settings["HostName"], "db1");
    EXPECT_EQ(settings["PortNumber"], "2222");
    EXPECT_EQ(settings["UserName"], "");
    EXPECT_EQ(settings.size(), 3u);
}
