// The program's one network client. Every HTTP, FTP and S3 call goes through `perform`.
//
// TLS certificates are always checked against the system's trusted roots and the host
// name. The file named by GLIMBREL_CA_BUNDLE (PEM, one or more certificates) is trusted in
// addition to the system store, never instead of it. Proxies come from the usual
// environment variables (http_proxy, https_proxy, no_proxy, ...).
//
// Every call ends by its overall deadline (Request::total_timeout) whatever the server does,
// and keeps at most Request::max_body bytes of an answer in memory; failure texts never show
// the query string or the user name and password of a URL. Redirects on the same origin are
// followed; one to another origin never carries the request's headers or body
// (Request::cross_origin).
//
// A connection left open by a call (HTTP keep-alive, a plain FTP log-in) is kept for
// CONNECTION_IDLE_TIME (idle_pool.h) and serves the next call to the same server with the
// same log-in and the same trusted certificates, one call at a time; the library checks that
// it is still alive first. FTP over TLS logs in anew every time (see transfer.cpp).
//
// Blocking; safe to call from any thread at the same time (no signals are used).
#pragma once

#include "net/request.h"
#include "net/result.h"

namespace glimbrel::net {

Result perform(const Request& request);

} // namespace glimbrel::net
