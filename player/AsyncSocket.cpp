/*
 * Wraps Windows Sockets stream sockets so that WSAAsyncSelect notifications reach virtual handlers
 * of each socket object. One hidden message-only window, created on first need, receives every
 * notification. Its window procedure looks the socket handle up in a map and calls OnAccept,
 * OnReceive, OnSend or OnClose. Attach adds a handle to the map and Close removes it, so a
 * notification still queued for a closed handle finds nothing and is dropped. Create must succeed
 * before Listen or Accept, and a failure in either of the first two is recorded for LastFailure
 * and leaves the socket closed.
 */
#include "AsyncSocket.h"

#include <ws2tcpip.h>

#include <unordered_map>

namespace {

// The one message number that carries socket notifications: both WSAAsyncSelect and
// PostWriteNotification use it, and WindowProc passes any other message on as ordinary.
const UINT WM_SOCKET_NOTIFY = WM_USER + 1;

// Live sockets of the thread by handle; a notification for a handle that is
// gone (already closed) is dropped. Never destroyed: the application object
// closes its sockets during static destruction.
std::unordered_map<SOCKET, CAsyncSocket*>& SocketMap() {
    static auto* map = new std::unordered_map<SOCKET, CAsyncSocket*>;
    return *map;
}

HWND g_notifyWindow = nullptr;

// The window is created on the first call and kept; should creation fail the global stays null, so
// the next call tries again, and callers take null as failure.
HWND NotifyWindow() {
    if (!g_notifyWindow) {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        CAsyncSocket::RegisterWindowClass(instance);
        g_notifyWindow = CreateWindowExW(0, CAsyncSocket::WindowClassName(), L"", 0, 0, 0, 0, 0,
                                         HWND_MESSAGE, nullptr, instance, nullptr);
    }
    return g_notifyWindow;
}

}  // namespace

bool CAsyncSocket::RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSW wc = {};
    // A class already registered counts as success, since registering it a second time would fail.
    if (GetClassInfoW(instance, WindowClassName(), &wc))
        return true;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = WindowClassName();
    return RegisterClassW(&wc) != 0;
}

LRESULT CALLBACK CAsyncSocket::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SOCKET_NOTIFY)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // wParam carries the socket handle, and lParam the event and its error, taken apart by the
    // WSAGETSELECT macros.
    auto it = SocketMap().find(static_cast<SOCKET>(wParam));
    if (it == SocketMap().end())
        return 0;
    CAsyncSocket* socket = it->second;
    int error = WSAGETSELECTERROR(lParam);
    switch (WSAGETSELECTEVENT(lParam)) {
        // A handler may close or delete its object, so nothing touches it after the switch.
        case FD_ACCEPT: socket->OnAccept(error); break;
        case FD_READ: socket->OnReceive(error); break;
        case FD_WRITE: socket->OnSend(error); break;
        case FD_CLOSE: socket->OnClose(error); break;
        default: break;
    }
    return 0;
}

CAsyncSocket::CAsyncSocket() : m_peer(), m_hasPeer(false) {}

CAsyncSocket::~CAsyncSocket() {
    Close();
}

void CAsyncSocket::Attach(SOCKET s) {
    // Any earlier handle is closed and leaves the map first, so one object maps to at most one
    // handle.
    Close();
    m_socket.Reset(s);
    SocketMap()[s] = this;
}

void CAsyncSocket::Close() {
    if (!m_socket.Valid())
        return;
    // Out of the map before the handle can be reused by another socket.
    SocketMap().erase(m_socket.Get());
    m_socket.Reset();
    m_hasPeer = false;
}

// Records the failure before the socket is closed, since closing may
// change the thread's last error.
bool CAsyncSocket::Fail(const wchar_t* call, int error) {
    m_failure.call = call;
    m_failure.error = error;
    Close();
    return false;
}

bool CAsyncSocket::Create(UINT port, long events, const wchar_t* address) {
    HWND window = NotifyWindow();
    if (!window)
        return Fail(L"CreateWindowEx", static_cast<int>(GetLastError()));
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return Fail(L"socket", WSAGetLastError());
    // Attached before selecting, so that each later Fail closes the new handle and takes it out of
    // the map.
    Attach(s);
    if (!AsyncSelect(events))
        return Fail(L"WSAAsyncSelect", WSAGetLastError());
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    // Port 0 lets the system choose; GetSockName then tells which port was bound.
    addr.sin_port = htons(static_cast<u_short>(port));
    if (InetPtonW(AF_INET, address, &addr.sin_addr) != 1)
        return Fail(L"InetPton", WSAGetLastError());
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == SOCKET_ERROR)
        return Fail(L"bind", WSAGetLastError());
    return true;
}

bool CAsyncSocket::Listen(int backlog) {
    if (listen(m_socket.Get(), backlog) == SOCKET_ERROR)
        return Fail(L"listen", WSAGetLastError());
    return true;
}

bool CAsyncSocket::Accept(CAsyncSocket& connected) {
    sockaddr_in peer = {};
    int len = sizeof(peer);
    SOCKET s = accept(m_socket.Get(), reinterpret_cast<sockaddr*>(&peer), &len);
    // Not routed through Fail, so the listening socket stays open when accept fails, for instance
    // with WSAEWOULDBLOCK.
    if (s == INVALID_SOCKET)
        return false;
    connected.Attach(s);
    connected.m_peer = peer;
    // The peer is kept only when accept filled a whole IPv4 address; otherwise GetPeerName asks
    // the system.
    connected.m_hasPeer = len == sizeof(peer) && peer.sin_family == AF_INET;
    return true;
}

bool CAsyncSocket::AsyncSelect(long events) {
    HWND window = NotifyWindow();
    // Replaces any earlier selection on this socket and leaves it non-blocking.
    return window && WSAAsyncSelect(m_socket.Get(), window, WM_SOCKET_NOTIFY, events) != SOCKET_ERROR;
}

bool CAsyncSocket::PostWriteNotification() {
    HWND window = NotifyWindow();
    // Built with error 0, so WindowProc hands it to OnSend like a real FD_WRITE; posting puts it
    // behind the messages already queued.
    return window && PostMessageW(window, WM_SOCKET_NOTIFY, static_cast<WPARAM>(m_socket.Get()),
                                  WSAMAKESELECTREPLY(FD_WRITE, 0));
}

bool CAsyncSocket::OtherMessagesWait() {
    // The queue's state costs no round trip; a look at its first message
    // does, and so only while something waits. A message sent from another
    // thread would be handled by the look: it waits for the message loop.
    // Windows clears QS_POSTMESSAGE on a look with a filter even while other
    // messages wait; QS_ALLPOSTMESSAGE stays until the loop takes them.
    for (;;) {
        const DWORD waiting = HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE | QS_SENDMESSAGE));
        if (!waiting)
            return false;
        HWND window = NotifyWindow();
        MSG m;
        // Returns true at once for a sent message, a missing window, or a first socket
        // notification that is not this socket's FD_WRITE. Otherwise it removes that notification
        // and looks again. Example: [own FD_WRITE, other socket's FD_READ] drops the first, then
        // finds the second and returns true.
        if ((waiting & QS_SENDMESSAGE) || !window ||
            !PeekMessageW(&m, window, WM_SOCKET_NOTIFY, WM_SOCKET_NOTIFY, PM_NOREMOVE | PM_NOYIELD) ||
            static_cast<SOCKET>(m.wParam) != m_socket.Get() || WSAGETSELECTEVENT(m.lParam) != FD_WRITE ||
            !PeekMessageW(&m, window, WM_SOCKET_NOTIFY, WM_SOCKET_NOTIFY, PM_REMOVE | PM_NOYIELD))
            return true;
    }
}

int CAsyncSocket::Receive(void* buffer, int length) {
    // Returns the bytes read, 0 once the peer has closed, or SOCKET_ERROR, which is WSAEWOULDBLOCK
    // on this non-blocking socket when nothing waits.
    return recv(m_socket.Get(), static_cast<char*>(buffer), length, 0);
}

int CAsyncSocket::Send(const void* buffer, int length) {
    return send(m_socket.Get(), static_cast<const char*>(buffer), length, 0);
}

bool CAsyncSocket::ShutDown(int how) {
    return shutdown(m_socket.Get(), how) != SOCKET_ERROR;
}

bool CAsyncSocket::ResetOnClose() {
    // Linger on with a time of 0.
    LINGER none = {1, 0};
    return setsockopt(m_socket.Get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&none), sizeof(none)) !=
           SOCKET_ERROR;
}

static bool AddressOf(const sockaddr_in& addr, std::wstring& address, UINT& port) {
    wchar_t text[INET_ADDRSTRLEN] = L"";
    if (!InetNtopW(AF_INET, const_cast<in_addr*>(&addr.sin_addr), text, INET_ADDRSTRLEN))
        return false;
    address = text;
    // Back to host order: the network bytes 0x1F 0x90 give port 8080.
    port = ntohs(addr.sin_port);
    return true;
}

bool CAsyncSocket::GetSockName(std::wstring& address, UINT& port) {
    sockaddr_in addr = {};
    int len = sizeof(addr);
    if (getsockname(m_socket.Get(), reinterpret_cast<sockaddr*>(&addr), &len) == SOCKET_ERROR)
        return false;
    return AddressOf(addr, address, port);
}

bool CAsyncSocket::GetPeerName(std::wstring& address, UINT& port) {
    // An accepted socket answers from the address that accept gave, with no system call.
    if (m_hasPeer)
        return AddressOf(m_peer, address, port);
    sockaddr_in addr = {};
    int len = sizeof(addr);
    if (getpeername(m_socket.Get(), reinterpret_cast<sockaddr*>(&addr), &len) == SOCKET_ERROR)
        return false;
    return AddressOf(addr, address, port);
}

// The defaults ignore notifications; derived classes override the ones for the events they select.
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnClose(int) {}
