// A session manager for tests, speaking just enough XSMP for one client. It
// prints "SESSION_MANAGER <network ids>" for the client's environment, then
// "registered", "save-done" and "closed" as the client does those things. Each
// registration is followed by the local save a session manager sends a new
// client. Commands on standard input:
//   checkpoint  a local save, as when the session is saved without ending
//   logout      the save of a logout: global and local, shutdown
//   die         the order to quit
// Only connections from this machine are accepted, and only its local
// transport is offered.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

// The single client the stub serves: newClient sets g_client when the SM protocol starts, the main
// loop sets g_clientIce once the ICE handshake is accepted, and both are cleared on close or on an
// I/O error.
SmsConn g_client = nullptr;
IceConn g_clientIce = nullptr;

void say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void ignoreIoError(IceConn) {}

// Serves as the host-based check for both SmsInitialize and every listener; only host names
// starting with "local/" pass, so a null name or one like "tcp/..." is refused.
Bool localOnly(char* hostName)
{
    return hostName && std::strncmp(hostName, "local/", 6) == 0;
}

// The library hands over previousId, so it is freed here. If no id can be generated, the fixed
// fallback is sent. The local save follows at once, and the client's later SaveYourselfDone prints
// "save-done".
Status registerClient(SmsConn connection, SmPointer, char* previousId)
{
    free(previousId);
    char* id = SmsGenerateClientID(connection);
    char fallback[] = "1fenrotstub000000000000000000000";
    SmsRegisterClientReply(connection, id ? id : fallback);
    free(id);
    say("registered");
    SmsSaveYourself(connection, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

// Interaction is granted at once, so a client that asks never waits.
void interactRequest(SmsConn connection, SmPointer, int)
{
    SmsInteract(connection);
}

void interactDone(SmsConn, SmPointer, Bool) {}

// Save requests from the client are ignored; a save starts only from registration or a command.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void phase2Request(SmsConn connection, SmPointer)
{
    SmsSaveYourselfPhase2(connection);
}

// SaveComplete goes out whatever success flag the client sent.
void saveYourselfDone(SmsConn connection, SmPointer, Bool)
{
    SmsSaveComplete(connection);
    say("save-done");
}

// The ICE connection is fetched before SmsCleanUp, which ends the SmsConn. Shutdown negotiation is
// turned off so the close happens without asking the client.
void closeConnection(SmsConn connection, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(connection);
    SmsCleanUp(connection);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    g_client = nullptr;
    g_clientIce = nullptr;
    say("closed");
}

// The properties are not kept, only freed, which is why getProperties always answers with an empty
// list.
void setProperties(SmsConn, SmPointer, int count, SmProp** properties)
{
    for (int i = 0; i < count; ++i) {
        SmFreeProperty(properties[i]);
    }
    free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i) {
        free(names[i]);
    }
    free(names);
}

void getProperties(SmsConn connection, SmPointer)
{
    SmsReturnProperties(connection, 0, nullptr);
}

// The mask lists every callback set below; the memset clears the client_data fields the stub never
// uses. Returning 1 accepts the connection.
Status newClient(SmsConn connection, SmPointer, unsigned long* mask, SmsCallbacks* callbacks,
                 char**)
{
    g_client = connection;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = phase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

// Commands are matched by prefix, so "checkpoint now" also counts; lines arriving before a client
// exists are dropped. IceFlush sends the queued message at once, using the SmsConn's own ICE
// connection if the handshake has not yet set g_clientIce.
void command(const char* line)
{
    if (!g_client) {
        return;
    }
    if (std::strncmp(line, "checkpoint", 10) == 0) {
        SmsSaveYourself(g_client, SmSaveLocal, False, SmInteractStyleNone, False);
    } else if (std::strncmp(line, "logout", 6) == 0) {
        SmsSaveYourself(g_client, SmSaveBoth, True, SmInteractStyleNone, False);
    } else if (std::strncmp(line, "die", 3) == 0) {
        SmsDie(g_client);
    }
    IceFlush(g_clientIce ? g_clientIce : SmsGetIceConnection(g_client));
}

} // namespace

int main()
{
    // A client may be gone by the time we answer it; the library's own
    // handler would end this process then.
    signal(SIGPIPE, SIG_IGN);
    // With this handler, a broken connection shows up as IceProcessMessagesIOError in the loop
    // below.
    IceSetIOErrorHandler(ignoreIoError);
    char error[256];
    if (!SmsInitialize("fenrot", "1.0", newClient, nullptr, localOnly, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    // Listens on every transport the ICE library offers; only the local ones are kept below.
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    std::vector<IceListenObj> local;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], localOnly);
        char* address = IceGetListenConnectionString(listeners[i]);
        if (address && std::strncmp(address, "local/", 6) == 0) {
            local.push_back(listeners[i]);
        }
        free(address);
    }
    if (local.empty()) {
        std::fprintf(stderr, "no local transport\n");
        return 1;
    }
    // This list is what a client needs in its SESSION_MANAGER variable to reach the local
    // listeners.
    char* ids = IceComposeNetworkIdList(int(local.size()), local.data());
    std::printf("SESSION_MANAGER %s\n", ids);
    std::fflush(stdout);
    free(ids);

    std::vector<char> line;
    for (;;) {
        // Rebuilt on each pass: index 0 is stdin, 1 to local.size() are the listeners, and the
        // client's connection, if any, comes last. With one listener and a client that is three
        // entries, the client at index 2.
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (IceListenObj listener : local) {
            fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        }
        if (g_clientIce) {
            fds.push_back({IceConnectionNumber(g_clientIce), POLLIN, 0});
        }
        // A failed poll, such as one cut short by a signal, is simply retried.
        if (poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            // Bytes are collected across reads until a newline, so a command split over two reads
            // still arrives whole; a final line without a newline never runs.
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\n') {
                    line.push_back('\0');
                    command(line.data());
                    line.clear();
                } else {
                    line.push_back(buffer[i]);
                }
            }
        }
        for (size_t i = 0; i < local.size(); ++i) {
            if (!(fds[i + 1].revents & POLLIN)) {
                continue;
            }
            IceAcceptStatus status;
            IceConn ice = IceAcceptConnection(local[i], &status);
            if (!ice) {
                continue;
            }
            IceConnectStatus state;
            // The handshake is driven to the end here, blocking the loop until the connection is
            // accepted, refused or fails.
            while ((state = IceConnectionStatus(ice)) == IceConnectPending) {
                if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) {
                    break;
                }
            }
            if (state == IceConnectAccepted) {
                g_clientIce = ice;
            } else {
                IceCloseConnection(ice);
            }
        }
        // If g_clientIce was set by an accept earlier in this pass, fds has no entry for it; the
        // size check keeps a listener's revents from being read as the client's.
        if (g_clientIce && fds.size() > local.size() + 1 && fds.back().revents) {
            // An I/O error means the client vanished without a close message, so the same cleanup
            // as closeConnection is done here.
            if (IceProcessMessages(g_clientIce, nullptr, nullptr) == IceProcessMessagesIOError) {
                if (g_client) {
                    SmsCleanUp(g_client);
                    g_client = nullptr;
                }
                IceSetShutdownNegotiation(g_clientIce, False);
                IceCloseConnection(g_clientIce);
                g_clientIce = nullptr;
                say("closed");
            }
        }
    }
    return 0;
}
