// Upload to the built-in cloud.
#include "account/auth_client.h"
#include "account/service_call.h"
#include "account/service_replies.h"

#include "core/build_info.h"
#include "net/transfer.h"

namespace glimbrel::account {

using namespace std::chrono_literals;

// Sends the image as a form with at most one credential: a stored token wins, and the upload key
// is used only when signed out.
Record upload_to_glimbrel_cloud(const std::string& image_bytes, const std::string& ext,
                                const std::string& install_id, const std::string& title) {
    auto request = service_request("POST", "/files/upload", 60s);
    // Has to follow service_request(), which set both time-outs to a flat 60 seconds; the total is
    // now worked out from the image size.
    request.total_timeout = net::upload_deadline(image_bytes.size(), 60s);
    // The upload key is a secret: never logged. A build without one sends no key.
    if (const auto token = load_token())
        add_bearer(request, *token);
    else if (*upload_key())
        request.headers.emplace_back("X-Upload-Key", upload_key());
    if (!install_id.empty())
        request.headers.emplace_back("X-Install-ID", install_id);

    // "png" gives "image/png", but "jpg" needs its own case because the registered type is
    // "image/jpeg".
    const std::string content_type = ext == "jpg" ? "image/jpeg" : "image/" + ext;
    request.form.push_back({"file", image_bytes, "glimbrel." + ext, content_type});
    if (!title.empty())
        request.form.push_back({"title", title, "", ""});
    // The id goes out twice, as a header and as a form field.
    if (!install_id.empty())
        request.form.push_back({"install_id", install_id, "", ""});

    return read_cloud_upload_reply(net::perform(request));
}

} // namespace glimbrel::account
