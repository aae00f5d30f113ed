// An application that copies: it owns the CLIPBOARD selection with the
// targets it is given, each with the exact bytes of a file, and shows a
// small window with its own WM_CLASS, as an application in front does.
//
//   qv_clipboard_owner [--class NAME] [--refuse-first TARGET]... [--stdin] TARGET=FILE...
//
// It prints "owned <window id>" once it holds the clipboard and exits when
// another client takes the clipboard (printing "lost") or on SIGTERM. With
// --stdin it stays, and each line "claim" on standard input reads the files
// again and copies anew (printing "owned" again).
// --refuse-first answers the first request for TARGET with a refusal, as an
// owner does that is not ready yet.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stop = 0;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends the bytes in pieces small enough for one request each.
void setProperty(Display* d, Window w, Atom property, Atom type, const std::string& bytes) {
  const size_t chunk = 256 * 1024;
  XChangeProperty(d, w, property, type, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(std::min(bytes.size(), chunk)));
  for (size_t at = chunk; at < bytes.size(); at += chunk) {
    XChangeProperty(d, w, property, type, 8, PropModeAppend, reinterpret_cast<const unsigned char*>(bytes.data() + at),
                    static_cast<int>(std::min(bytes.size() - at, chunk)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string className = "QvClipboardOwner";
  std::set<std::string> refuseFirst;
  std::vector<std::pair<std::string, std::string>> targets;  // target, file
  bool fromStdin = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--stdin") {
      fromStdin = true;
    } else if (arg == "--class" && i + 1 < argc) {
      className = argv[++i];
    } else if (arg == "--refuse-first" && i + 1 < argc) {
      refuseFirst.insert(argv[++i]);
    } else {
      const size_t eq = arg.find('=');
      if (eq == std::string::npos) {
        std::fprintf(stderr, "bad argument: %s\n", arg.c_str());
        return 2;
      }
      targets.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
    }
  }
  std::signal(SIGTERM, [](int) { stop = 1; });

  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 120, 40, 0, 0, 0xffffff);
  XClassHint hint{const_cast<char*>("qv_clipboard_owner"), const_cast<char*>(className.c_str())};
  XSetClassHint(d, w, &hint);
  const long pid = getpid();
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XSelectInput(d, w, PropertyChangeMask | StructureNotifyMask);
  XMapWindow(d, w);

  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom targetsAtom = XInternAtom(d, "TARGETS", False);
  const Atom timestampAtom = XInternAtom(d, "TIMESTAMP", False);
  std::map<Atom, std::string> data;
  const auto load = [&] {
    for (const auto& [name, file] : targets) data[XInternAtom(d, name.c_str(), False)] = readFile(file);
  };
  load();
  std::set<Atom> refusing;
  for (const std::string& name : refuseFirst) refusing.insert(XInternAtom(d, name.c_str(), False));

  bool mapped = false;
  Time claimed = CurrentTime;
  // Takes the clipboard at a real server time: that of a property change.
  const auto claim = [&] {
    XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(className.c_str()), static_cast<int>(className.size()));
    Time stamp = CurrentTime;
    while (stamp == CurrentTime || !mapped) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == PropertyNotify && e.xproperty.window == w && stamp == CurrentTime) stamp = e.xproperty.time;
      if (e.type == MapNotify) mapped = true;
    }
    claimed = stamp;
    XSetSelectionOwner(d, clipboard, w, claimed);
    if (XGetSelectionOwner(d, clipboard) != w) return false;
    std::printf("owned %lu\n", w);
    std::fflush(stdout);
    return true;
  };
  if (!claim()) return 1;

  const int fd = ConnectionNumber(d);
  std::string pendingInput;
  while (!stop) {
    if (!XPending(d)) {
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(fd, &fds);
      if (fromStdin) FD_SET(0, &fds);
      timeval timeout{0, 100000};
      select(fd + 1, &fds, nullptr, nullptr, &timeout);
      if (fromStdin && FD_ISSET(0, &fds)) {
        char buffer[256];
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0) break;
        pendingInput.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pendingInput.find('\n')) != std::string::npos;) {
          const std::string line = pendingInput.substr(0, end);
          pendingInput.erase(0, end + 1);
          if (line == "claim") {
            load();
            if (!claim()) return 1;
          }
        }
      }
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == SelectionClear && fromStdin) continue;
    if (e.type == SelectionClear) {
      std::printf("lost\n");
      std::fflush(stdout);
      break;
    }
    if (e.type != SelectionRequest) continue;
    const XSelectionRequestEvent& r = e.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    const Atom property = r.property != None ? r.property : r.target;
    if (r.target == targetsAtom) {
      std::vector<Atom> offered{targetsAtom, timestampAtom};
      for (const auto& [atom, bytes] : data) offered.push_back(atom);
      XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
      reply.property = property;
    } else if (r.target == timestampAtom) {
      const long t = static_cast<long>(claimed);
      XChangeProperty(d, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&t), 1);
      reply.property = property;
    } else if (auto found = data.find(r.target); found != data.end()) {
      if (refusing.erase(r.target) == 0) {
        setProperty(d, r.requestor, property, r.target, found->second);
        reply.property = property;
      }
    }
    XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(d);
  }
  XDestroyWindow(d, w);
  XCloseDisplay(d);
  return 0;
}
