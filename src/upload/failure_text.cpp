#include "upload/failure_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace glimbrel::upload {
namespace {

struct Cause {
    // Any of these, without regard to case, in the backend's error.
    std::array<std::string_view, 4> marks;
    std::string_view summary;
};

// The first row that matches wins: a refused log-in also times out on some servers.
constexpr std::array<Cause, 11> CAUSES = {{
    {{"host key", "known_hosts", "known hosts"},
     "The server's identity does not match the one recorded for it. If its key was changed "
     "on purpose, remove its line from sftp_known_hosts; otherwise do not connect."},
    {{"access denied", "authentication", "login incorrect", "not logged in"},
     "The server refused the user name or password. Check them in the server's settings."},
    {{"signaturedoesnotmatch", "invalidaccesskeyid", "accessdenied"},
     "The storage service refused the access key or its secret. Check both in the server's "
     "settings."},
    {{"nosuchbucket"}, "The storage service has no bucket of that name. Check the bucket name."},
    {{"http 401", "http 403"},
     "The server refused the upload. Check the key or the headers in the server's settings."},
    {{"http 404", "http 405"},
     "The server has no upload address there. Check the upload URL in the server's settings."},
    {{"http 413"}, "The server refused a file this large."},
    {{"http 5"}, "The server failed while taking the upload. Try again later."},
    {{"timed out", "timeout"},
     "The server did not answer in time. Check the address and your network, then try again."},
    {{"ssl", "certificate", "tls"},
     "The server's certificate could not be verified, so nothing was sent. Check the address, "
     "or the server's certificate."},
    {{"could not reach", "resolve", "connection refused", "cannot connect"},
     "The server could not be reached. Check the host name and port, and that the server is "
     "running."},
}};

constexpr std::string_view WRITE_MARKS[] = {"no such file", "cannot create", "cannot open",
                                            "directory",    "550",           "permission"};

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool contains(const std::string& haystack, std::string_view needle) {
    return !needle.empty() && haystack.find(needle) != std::string::npos;
}

// What the server itself said: kept by the backend after "the server said: ", an FTP reply
// ("530 Login incorrect."), or the message after an S3 error code.
std::string server_words(const std::string& error) {
    constexpr std::string_view SAID = "the server said: ";
    if (const auto at = lower(error).find(SAID); at != std::string::npos)
        return error.substr(at + SAID.size());
    const bool ftp_reply = error.size() > 4 && std::isdigit(static_cast<unsigned char>(error[0])) &&
                           std::isdigit(static_cast<unsigned char>(error[1])) &&
                           std::isdigit(static_cast<unsigned char>(error[2])) && error[3] == ' ';
    if (ftp_reply)
        return error;
    if (error.rfind("S3 answered ", 0) == 0)
        if (const auto colon = error.find(": "); colon != std::string::npos)
            return error.substr(colon + 2);
    return {};
}

} // namespace

FailureText explain_failure(const std::string& error) {
    const std::string text = lower(error);
    std::string summary;
    for (const Cause& cause : CAUSES)
        if (std::any_of(cause.marks.begin(), cause.marks.end(),
                        [&](std::string_view mark) { return contains(text, mark); })) {
            summary = cause.summary;
            break;
        }
    if (summary.empty() && std::any_of(std::begin(WRITE_MARKS), std::end(WRITE_MARKS),
                                       [&](std::string_view mark) { return contains(text, mark); }))
        summary = "The server would not store the file there. Check the remote folder and that "
                  "the user may write to it.";
    // Nothing known: the error's own words, which may be all the service told.
    if (summary.empty()) {
        std::string words = error;
        while (!words.empty() &&
               (words.back() == '.' || std::isspace(static_cast<unsigned char>(words.back()))))
            words.pop_back();
        return {"The upload failed: " + words + ". Check the server's settings and try again.",
                error};
    }
    if (const std::string said = server_words(error); !said.empty())
        summary = "The server said: \"" + said + "\". " + summary;
    return {summary, error};
}

} // namespace glimbrel::upload
