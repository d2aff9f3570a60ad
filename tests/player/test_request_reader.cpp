#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "HttpParse.h"

namespace {

struct Parsed {
    CRequest* request;
    bool complete;
    bool rejected;
    int state;
    int refusal;
    ~Parsed() { request->Release(); }
};

// Feeds the text in pieces of at most `piece` bytes; the reader stays for
// questions about the head.
Parsed* Feed(const std::string& text, size_t piece = 0, RequestLimits limits = RequestLimits(),
             RequestReader* kept = nullptr) {
    RequestReader local(limits);
    RequestReader& reader = kept ? *kept : local;
    auto* request = new CRequest;
    bool complete = false;
    if (piece == 0)
        piece = text.size() ? text.size() : 1;
    for (size_t at = 0; at < text.size() && !complete; at += piece) {
        std::string part = text.substr(at, piece);
        complete = reader.Feed(*request, reinterpret_cast<const unsigned char*>(part.data()), part.size());
    }
    return new Parsed{request, complete, reader.Rejected(), reader.State(), reader.Refusal()};
}

TEST(UrlDecode, EscapesAndUtf8) {
    EXPECT_EQ(UrlDecode(L"/a%20b.html"), L"/a b.html");
    EXPECT_EQ(UrlDecode(L"/%C3%A9"), L"/\u00e9");
    // Raw UTF-8 bytes, as the reader widens them one by one.
    EXPECT_EQ(UrlDecode(std::wstring(L"/") + wchar_t(0xC3) + wchar_t(0xA9)), L"/\u00e9");
    EXPECT_EQ(UrlDecode(L"a+b"), L"a+b");
    EXPECT_EQ(UrlDecode(L"%u0041"), L"A");
    EXPECT_EQ(UrlDecode(L"%u4E2D"), L"-");   // only the low byte (2D) survives
    EXPECT_EQ(UrlDecode(L"%u00E9"), L"\ufffd");  // a lone E9 is no UTF-8
    EXPECT_EQ(UrlDecode(L"%e4%b8%ad"), L"\u4e2d");
    EXPECT_EQ(UrlDecode(L"%F0%9F%98%80"), L"\U0001F600");
}

TEST(UrlDecode, CutOffAndInvalidEscapes) {
    EXPECT_EQ(UrlDecode(L"/a%"), L"/a");
    EXPECT_EQ(UrlDecode(L"/a%4"), L"/a4");
    EXPECT_EQ(UrlDecode(L"/a%u12"), L"/a");      // the short %u escape takes the rest
    EXPECT_EQ(UrlDecode(L"/%zz"), L"/%zz");       // non-hex escapes stay as written
    EXPECT_EQ(UrlDecode(L"/%uZZZZ"), L"/%uZZZZ");
    EXPECT_EQ(UrlDecode(L"%00"), std::wstring(1, L'\0'));
    EXPECT_EQ(UrlDecode(L"%C0%AF"), L"\ufffd\ufffd");  // overlong "/" is not a slash
    EXPECT_EQ(UrlDecode(L"%ED%A0%80"), L"\ufffd\ufffd\ufffd");  // no surrogates from UTF-8
}

TEST(RequestReader, RequestLineParts) {
    std::unique_ptr<Parsed> p(Feed("GET /a%20b.html HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_TRUE(p->complete);
    EXPECT_FALSE(p->rejected);
    EXPECT_EQ(p->request->method, L"GET");
    EXPECT_EQ(p->request->url, L"/a b.html");
    EXPECT_EQ(p->request->version, L"HTTP/1.1");

    p.reset(Feed("GET /x.html?y=%41 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(p->request->url, L"/x.html");
    EXPECT_EQ(p->request->query, L"y=%41");

    p.reset(Feed("GET    /x.html    HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(p->request->method, L"GET");
    EXPECT_EQ(p->request->url, L"/x.html");
    EXPECT_EQ(p->request->version, L"HTTP/1.1");

    p.reset(Feed("GET /x.html\r\nHost: a\r\n\r\n"));
    EXPECT_TRUE(p->complete);
    EXPECT_EQ(p->request->url, L"/x.html");
    EXPECT_EQ(p->request->version, L"");
}

TEST(RequestReader, SplitAtEveryByteGivesTheSameRecord) {
    const std::string text =
        "POST /f%C3%A9.html?q=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nX-A: b\r\n\r\nabcdEXTRA";
    std::unique_ptr<Parsed> whole(Feed(text));
    ASSERT_TRUE(whole->complete);
    for (size_t piece = 1; piece < 12; ++piece) {
        std::unique_ptr<Parsed> split(Feed(text, piece));
        ASSERT_TRUE(split->complete) << piece;
        EXPECT_EQ(split->request->url, whole->request->url);
        EXPECT_EQ(split->request->query, whole->request->query);
        EXPECT_EQ(split->request->headers, whole->request->headers);
        EXPECT_EQ(split->request->body, whole->request->body);
    }
    EXPECT_EQ(std::string(whole->request->body.begin(), whole->request->body.end()), "abcd");
}

TEST(RequestReader, LineEndsAndHeaders) {
    // Line feeds alone end lines as well; a CR LF split between receives is
    // one line end.
    const std::string text = "GET /x HTTP/1.1\nHost: a\r\nACCEPT: b\nno colon here\r\nAccept:   x  \n\r\n";
    for (size_t piece : {0, 1, 2}) {
        std::unique_ptr<Parsed> p(Feed(text, piece));
        EXPECT_TRUE(p->complete) << piece;
        EXPECT_FALSE(p->rejected) << piece;
        EXPECT_EQ(p->request->GetHeader(L"host"), L"a");
        EXPECT_EQ(p->request->GetHeader(L"HOST"), L"a");
        EXPECT_EQ(p->request->GetHeader(L"Accept"), L"x  ");
        EXPECT_EQ(p->request->headers.size(), 2u);
    }
}

TEST(RequestReader, HeadsThatCanBeReadTwoWaysAreRefused) {
    // Each is refused before any body is taken, whole or in pieces.
    struct Case {
        int status;
        std::string head;
    };
    const Case cases[] = {
        // 400: a blank before a header's colon, an HTTP/1.1 request without
        // one Host, a request with two, and a body length that is not one
        // decimal number.
        {400, "GET / HTTP/1.1\r\nHost: h\r\nHost : evil.example\r\n\r\n"},
        {400, "GET / HTTP/1.0\r\nX-A\t: b\r\n\r\n"},
        {400, "GET / HTTP/1.1\r\n\r\n"},
        {400, "GET / HTTP/1.1\r\nAccept: x\r\n\r\n"},
        {400, "GET / HTTP/1.1\r\nHost: h\r\nHOST: h\r\n\r\n"},
        {400, "GET / HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n"},
        {400, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: abc\r\n\r\n"},
        {400, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 3abc\r\n\r\nabc"},
        {400, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5, 7\r\n\r\n12345"},
        {400, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\n12345"},
        {400, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 7\r\nContent-Length: 5\r\n\r\n12345"},
        {400, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: +5\r\n\r\n12345"},
        {400, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5 5\r\n\r\n12345"},
        {400, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5,\r\n\r\n12345"},
        {400, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 0x5\r\n\r\n12345"},
        {400, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length:\r\n\r\n"},
        // A carriage return that ends no line, in the target, a
        // header's name or value, or before the empty line.
        {400, "GET /index\r.html HTTP/1.1\r\nHost: h\r\n\r\n"},
        {400, "GET / HTTP/1.1\r\nHo\rst: h\r\n\r\n"},
        {400, "GET / HTTP/1.1\r\nHost: h\rX-A: b\r\n\r\n"},
        {400, "GET / HTTP/1.1\r\nHost: h\r\n\r\r\n"},
        {400, "GET / HTTP/1.0\r\r\n\r\n"},
        // A tab or another control character in the method or the target:
        // a reader that splits at any white space takes another target and
        // version from the same line, so the version is not read at all.
        {400, "GET /index.html?a\tHTTP/1.1\r\nHost: h\r\n\r\n"},
        {400, "GET /s?c=tab\tHTTP/9.9\r\nHost: h\r\n\r\n"},
        {400, "GET\t/index.html HTTP/1.1\r\nHost: h\r\n\r\n"},
        {400, "GET /a\tb HTTP/1.1\r\nHost: h\r\n\r\n"},
        {400, "GET /a\tb HTTP/9.9\r\nHost: h\r\n\r\n"},
        {400, "GET /a\x0b" "b HTTP/1.1\r\nHost: h\r\n\r\n"},
        {400, "GET /a\x7f HTTP/1.0\r\n\r\n"},
        {400, "GET http://h/a\x01 HTTP/1.0\r\n\r\n"},
        {400, std::string("GE\0T / HTTP/1.0\r\n\r\n", 19)},
        // Folded lines, also a blank before the first header.
        {400, "GET / HTTP/1.1\r\nHost: h\r\n evil.example\r\n\r\n"},
        {400, "GET / HTTP/1.1\r\nHost: h\r\nX-A: b\r\n\tc\r\n\r\n"},
        {400, "GET / HTTP/1.1\r\n Host: h\r\n\r\n"},
        // Versions that are not "HTTP/" digit "." digit.
        {400, "GET / HTTP/1.10\r\nHost: h\r\n\r\n"},
        {400, "GET / FOO/9\r\nHost: h\r\n\r\n"},
        {400, "GET / http/1.1\r\nHost: h\r\n\r\n"},
        {400, "GET / http/1.1\r\n\r\n"},
        {400, "GET / HTTP/1\r\nHost: h\r\n\r\n"},
        {400, "GET / HTTP/1.x\r\nHost: h\r\n\r\n"},
        {400, "GET / HTTP/1.1 x\r\nHost: h\r\n\r\n"},
        // Another HTTP/1.x is read as 1.1, which names its host.
        {400, "GET / HTTP/1.9\r\n\r\n"},
        // Absolute targets of another scheme or without a host, and
        // one whose HTTP/1.1 request has no Host field.
        {400, "GET https://127.0.0.1:8123/ HTTP/1.1\r\nHost: 127.0.0.1:8123\r\n\r\n"},
        {400, "GET ftp://127.0.0.1:8123/x HTTP/1.0\r\n\r\n"},
        {400, "GET http:///x HTTP/1.1\r\nHost: h\r\n\r\n"},
        {400, "GET http://127.0.0.1:8123/ HTTP/1.1\r\n\r\n"},
        // 505: another major version, the head read or not.
        {505, "GET / HTTP/2.0\r\nHost: h\r\n\r\n"},
        {505, "GET / HTTP/0.9\r\n\r\n"},
        {505, "GET / HTTP/3.1\r\nHost: h\r\n"},
        {505, "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"},
        // 501: a body framed by Transfer-Encoding, also beside a Content-Length,
        // is not taken at all.
        {501, "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"},
        {501, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\nabc"},
        {501, "POST / HTTP/1.0\r\nTransfer-Encoding: identity\r\n\r\n"},
    };
    for (const Case& c : cases) {
        for (size_t piece : {0, 1, 5}) {
            std::unique_ptr<Parsed> p(Feed(c.head, piece));
            EXPECT_TRUE(p->complete) << c.head;
            EXPECT_EQ(p->refusal, c.status) << c.head << " in pieces of " << piece;
            EXPECT_TRUE(p->request->body.empty()) << c.head;
        }
    }

    // A line without a space at all has no method to refuse by: it is
    // answered as a request for no method.
    std::unique_ptr<Parsed> unsplit(Feed("GET\t/index.html\tHTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_TRUE(unsplit->complete);
    EXPECT_EQ(unsplit->refusal, 0);
    EXPECT_EQ(unsplit->request->method, L"");

    // Taken: HTTP/1.0 and simple requests need no Host; another HTTP/1.x
    // is read as 1.1; blanks after the version are no part of it; a length
    // repeated with the same value, in one field or several, names that
    // length.
    for (const std::string head : {
             "GET / HTTP/1.0\r\n\r\n",
             "GET /\r\n\r\n",
             "GET / HTTP/1.9\r\nHost: h\r\n\r\n",
             "GET / HTTP/1.1 \t\r\nHost: h\r\n\r\n",
             "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabcd",
             "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 3, 3\r\n\r\nabcd",
             "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: \t003 \r\n\r\nabcd",
         }) {
        std::unique_ptr<Parsed> p(Feed(head, 3));
        EXPECT_TRUE(p->complete) << head;
        EXPECT_EQ(p->refusal, 0) << head;
        if (p->request->method == L"POST") {
            EXPECT_EQ(std::string(p->request->body.begin(), p->request->body.end()), "abc") << head;
        }
    }
}

TEST(RequestReader, EmptyLinesBeforeTheRequestLine) {
    // A few are skipped, in any mix of line ends.
    for (const std::string text : {"\r\nGET / HTTP/1.1\r\nHost: h\r\n\r\n", "\n\r\n\r\n\nGET / HTTP/1.1\r\nHost: h\r\n\r\n"}) {
        std::unique_ptr<Parsed> p(Feed(text, 1));
        EXPECT_TRUE(p->complete) << text;
        EXPECT_FALSE(p->rejected) << text;
        EXPECT_EQ(p->request->method, L"GET") << text;
        EXPECT_EQ(p->request->url, L"/") << text;
    }
    // One empty line alone is the start of a request still to come.
    RequestReader reader;
    std::unique_ptr<Parsed> p(Feed("\r\n", 0, RequestLimits(), &reader));
    EXPECT_FALSE(p->complete);
    EXPECT_TRUE(reader.Begun());

    // One beyond the bound ends the head: no method, no request.
    RequestLimits limits;
    limits.maxLeadingEmptyLines = 2;
    p.reset(Feed("\r\n\r\n\r\nGET / HTTP/1.1\r\n\r\n", 0, limits));
    EXPECT_TRUE(p->complete);
    EXPECT_FALSE(p->rejected);
    EXPECT_EQ(p->request->method, L"");
}

TEST(RequestReader, AbsoluteTargetsNameTheHostInPlaceOfTheHostField) {
    struct Case {
        std::string text;
        std::wstring url, query, host;
    };
    const Case cases[] = {
        {"GET http://127.0.0.1:8123/a%20b.html?x=%41 HTTP/1.1\r\nHost: evil.example\r\n\r\n", L"/a b.html", L"x=%41",
         L"127.0.0.1:8123"},
        // Scheme in any case; no path is "/"; HTTP/1.0 needs no Host field.
        {"GET HTTP://LocalHost:8123 HTTP/1.1\r\nHost: x\r\n\r\n", L"/", L"", L"LocalHost:8123"},
        {"GET http://127.0.0.1:8123?q=1 HTTP/1.0\r\n\r\n", L"/", L"q=1", L"127.0.0.1:8123"},
        // Another host, user info included, is named as it stands, for the
        // server to refuse.
        {"GET http://user@evil.example:8123/x HTTP/1.1\r\nHost: 127.0.0.1:8123\r\n\r\n", L"/x", L"",
         L"user@evil.example:8123"},
        // A relative target that merely holds "://" is no absolute one.
        {"GET x/../http://a/ HTTP/1.1\r\nHost: h\r\n\r\n", L"x/../http://a/", L"", L"h"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Parsed> p(Feed(c.text, 1));
        EXPECT_TRUE(p->complete) << c.text;
        EXPECT_FALSE(p->rejected) << c.text;
        EXPECT_EQ(p->request->url, c.url) << c.text;
        EXPECT_EQ(p->request->query, c.query) << c.text;
        EXPECT_EQ(p->request->GetHeader(L"Host"), c.host) << c.text;
    }
}

TEST(RequestReader, WhatTheHeadTellsBeforeTheBody) {
    struct Case {
        std::string head;
        bool awaitingBody, expectsContinue;
    };
    const std::string post = "POST /s HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n";
    for (const Case& c : {
             Case{post + "Expect: 100-continue\r\n\r\n", true, true},
             Case{post + "expect:  100-Continue \r\n\r\n", true, true},
             Case{"POST /s HTTP/1.2\r\nHost: h\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n", true, true},
             Case{post + "\r\n", true, false},
             Case{post + "Expect: something-else\r\n\r\n", true, false},
             // HTTP/1.0 knows no interim answers.
             Case{"POST /s HTTP/1.0\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n", true, false},
             Case{post + "Expect: 100-continue\r\n\r\n12345", false, true},
             Case{"GET / HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\n\r\n", false, true},
             Case{post + "Expect: 100-continue\r\n", false, true},  // head not yet whole
         }) {
        RequestReader reader;
        std::unique_ptr<Parsed> p(Feed(c.head, 0, RequestLimits(), &reader));
        EXPECT_EQ(reader.AwaitingBody(), c.awaitingBody) << c.head;
        EXPECT_EQ(reader.ExpectsContinue(), c.expectsContinue) << c.head;
    }

    // Two of "Origin" or of "Referer", whatever they say, leave the page
    // unnamed; one of each does not.
    for (const std::string fields : {"Origin: http://evil.example\r\nOrigin: http://h\r\n",
                                     "Referer: http://h/a\r\nreferer: http://h/a\r\n",
                                     "Origin: http://h\r\nReferer: http://h/\r\nOrigin: http://h\r\n"}) {
        RequestReader reader;
        std::unique_ptr<Parsed> p(Feed("GET / HTTP/1.1\r\nHost: h\r\n" + fields + "\r\n", 0, RequestLimits(), &reader));
        EXPECT_FALSE(p->rejected) << fields;
        EXPECT_TRUE(reader.OriginRepeated()) << fields;
    }
    RequestReader reader;
    std::unique_ptr<Parsed> p(
        Feed("GET / HTTP/1.1\r\nHost: h\r\nOrigin: http://h\r\nReferer: http://h/\r\n\r\n", 0, RequestLimits(), &reader));
    EXPECT_FALSE(reader.OriginRepeated());
}

TEST(RequestReader, BodyByContentLength) {
    std::unique_ptr<Parsed> p(Feed("POST / HTTP/1.0\r\nContent-Length: 0\r\n\r\n"));
    EXPECT_TRUE(p->complete);
    EXPECT_FALSE(p->rejected);
    EXPECT_TRUE(p->request->body.empty());

    p.reset(Feed("POST / HTTP/1.0\r\nContent-Length: 5\r\n\r\n12345678"));
    EXPECT_EQ(p->request->contentLength, 5);
    EXPECT_EQ(std::string(p->request->body.begin(), p->request->body.end()), "12345");

    p.reset(Feed("GET / HTTP/1.0\r\n\r\nignored body"));
    EXPECT_TRUE(p->complete);
    EXPECT_TRUE(p->request->body.empty());

    p.reset(Feed("POST / HTTP/1.0\r\nContent-Length: 10\r\n\r\n123"));
    EXPECT_FALSE(p->complete);
    EXPECT_EQ(p->state, kBody);
}

TEST(RequestReader, BoundsRejectInsteadOfGrowing) {
    RequestLimits limits;
    limits.maxLineChars = 64;
    limits.maxHeaders = 3;
    limits.maxBody = 100;

    std::unique_ptr<Parsed> p(Feed("GET /" + std::string(200, 'a') + " HTTP/1.1\r\n\r\n", 7, limits));
    EXPECT_TRUE(p->complete);
    EXPECT_TRUE(p->rejected);

    // An endless line without a line feed is refused as soon as it is too long.
    p.reset(Feed(std::string(65, 'x'), 0, limits));
    EXPECT_TRUE(p->rejected);

    p.reset(Feed("GET / HTTP/1.1\r\nHost: h\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", 0, limits));
    EXPECT_TRUE(p->rejected);
    p.reset(Feed("GET / HTTP/1.1\r\nHost: h\r\nB: 2\r\nC: 3\r\n\r\n", 0, limits));
    EXPECT_FALSE(p->rejected);

    p.reset(Feed("POST / HTTP/1.0\r\nContent-Length: -5\r\n\r\n", 0, limits));
    EXPECT_TRUE(p->rejected);
    p.reset(Feed("POST / HTTP/1.0\r\nContent-Length: 101\r\n\r\n", 0, limits));
    EXPECT_TRUE(p->rejected);
    p.reset(Feed("POST / HTTP/1.0\r\nContent-Length: 99999999999999999999999\r\n\r\n", 0, limits));
    EXPECT_TRUE(p->rejected);
    p.reset(Feed("POST / HTTP/1.0\r\nContent-Length: 99999999999999999999999, 99999999999999999999998\r\n\r\n",
                 0, limits));
    EXPECT_TRUE(p->rejected);
    p.reset(Feed("POST / HTTP/1.0\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'b'), 0, limits));
    EXPECT_TRUE(p->complete);
    EXPECT_FALSE(p->rejected);
}

TEST(RequestRecord, FreshRecordAndHeaderLookup) {
    auto* r = new CRequest;
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->contentLength, 0);
    EXPECT_EQ(r->GetHeader(L"Content-Length"), L"");
    EXPECT_GT(r->created, 0);
    r->headers[L"content-length"] = L"7";
    EXPECT_EQ(r->GetHeader(L"CONTENT-LENGTH"), L"7");
    EXPECT_EQ(r->GetHeader(L"Content-Length"), L"7");
    EXPECT_EQ(r->AddRef(), 2);
    EXPECT_EQ(r->Release(), 1);
    EXPECT_EQ(r->Release(), 0);
}

}  // namespace

namespace {

TEST(OwnOrigin, OnlyTheServersOwnNamesAndPortAreAccepted) {
    EXPECT_TRUE(IsOwnHost(L"127.0.0.1:8123", 8123));
    EXPECT_TRUE(IsOwnHost(L"LocalHost:8123 ", 8123));
    for (const wchar_t* host : {L"evil.example", L"evil.example:8123", L"127.0.0.1", L"localhost",
                                L"127.0.0.1:8124", L"127.0.0.1:81230", L"localhost.:8123", L"127.0.0.2:8123",
                                L"[::1]:8123", L"user@127.0.0.1:8123", L"127.0.0.1:8123.evil.example", L""})
        EXPECT_FALSE(IsOwnHost(host, 8123)) << host;

    EXPECT_TRUE(IsOwnOrigin(L"http://127.0.0.1:8123", 8123));
    EXPECT_TRUE(IsOwnOrigin(L"HTTP://localhost:8123/radozira/setup.html?x=1", 8123));
    EXPECT_TRUE(IsOwnOrigin(L"http://localhost:8123?x", 8123));
    for (const wchar_t* origin :
         {L"http://evil.example", L"null", L"", L"https://127.0.0.1:8123", L"http://127.0.0.1:8124/",
          L"http://127.0.0.1:8123@evil.example/", L"http://evil.example/http://127.0.0.1:8123/",
          L"file:///C:/content/index.html", L"http://127.0.0.1:8123.evil.example/"})
        EXPECT_FALSE(IsOwnOrigin(origin, 8123)) << origin;
}

TEST(OwnOrigin, OnlyTheServersOwnPagesMaySendPrivateRequests) {
    using Headers = std::map<std::wstring, std::wstring>;
    const std::wstring own = L"http://localhost:8123";
    for (const Headers& headers : {
             Headers{{L"origin", own}},
             Headers{{L"referer", own + L"/radozira/setup.html"}},
             Headers{{L"origin", own}, {L"referer", own + L"/"}, {L"sec-fetch-site", L"same-origin"}},
             Headers{{L"referer", own + L"/"}, {L"sec-fetch-site", L" None"}},
         })
        EXPECT_TRUE(IsOwnPageRequest(headers, 8123)) << headers.size();
    for (const Headers& headers : {
             Headers{},
             Headers{{L"sec-fetch-site", L"same-origin"}},
             Headers{{L"sec-fetch-site", L"cross-site"}},
             Headers{{L"referer", own + L"/"}, {L"sec-fetch-site", L"cross-site"}},
             Headers{{L"origin", own}, {L"sec-fetch-site", L"same-site"}},
             Headers{{L"origin", own}, {L"sec-fetch-site", L""}},
             Headers{{L"origin", own}, {L"referer", L"http://evil.example/"}},
             Headers{{L"origin", L"null"}, {L"referer", own + L"/"}},
             Headers{{L"referer", L"http://localhost:8124/"}},
         })
        EXPECT_FALSE(IsOwnPageRequest(headers, 8123)) << headers.size();
}

TEST(FormFields, PairsAreDecodedAndLaterOnesWin) {
    std::map<std::wstring, std::wstring> f;
    ParseUrlEncoded("a=1&b=x%20y+z&a=2&flag&&c=%C3%A9&d=caf\xC3\xA9", f);
    EXPECT_EQ(f.at(L"a"), L"2");
    EXPECT_EQ(f.at(L"b"), L"x y+z");
    EXPECT_EQ(f.at(L"flag"), L"");
    EXPECT_EQ(f.at(L""), L"");  // the empty pair between "&&"
    EXPECT_EQ(f.at(L"c"), L"\u00e9");
    EXPECT_EQ(f.at(L"d"), L"caf\u00e9");  // raw UTF-8 survives
    EXPECT_EQ(f.size(), 6u);

    f.clear();
    ParseUrlEncoded("x=a=b&", f);
    EXPECT_EQ(f.at(L"x"), L"a=b");
    EXPECT_EQ(f.size(), 1u);

    f.clear();
    ParseUrlEncoded("", f);
    EXPECT_TRUE(f.empty());
}

TEST(FormFields, QueryBytesComeBackUnchanged) {
    std::wstring widened;
    for (unsigned char b : std::string("q=\xE2\x82\xAC"))
        widened += static_cast<wchar_t>(b);
    EXPECT_EQ(NarrowBytes(widened), "q=\xE2\x82\xAC");
}

TEST(FormFields, QueryThenTheBodyOfAnExactPost) {
    std::unique_ptr<Parsed> p(Feed("POST /s?a=q&b=q HTTP/1.1\r\nHost: h\r\nContent-Length: 7\r\n\r\nb=body&"));
    ASSERT_TRUE(p->complete);
    ParseFormFields(*p->request);
    EXPECT_EQ(p->request->formFields.at(L"a"), L"q");
    EXPECT_EQ(p->request->formFields.at(L"b"), L"body");

    // Any other method, "post" included, keeps to the query.
    p.reset(Feed("post /s?b=q HTTP/1.1\r\nHost: h\r\nContent-Length: 6\r\n\r\nb=body"));
    ASSERT_TRUE(p->complete);
    ParseFormFields(*p->request);
    EXPECT_EQ(p->request->formFields.at(L"b"), L"q");
}

}  // namespace
