// Sharing the session: F9 in the game or the page's share buttons ask the program for the
// session kept in memory (zoomling_share), which hands back its replay link and its recording
// (page.shared). The link, after the page's own address, goes to the clipboard and the recording
// is offered as a file; a short message says what happened.

// The recording's file name by the local date and time, as the window names its own.
function fileName(now) {
  const two = (number) => String(number).padStart(2, "0");
  return `zoomling-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.txt`;
}

export class Sharing {
  // tell(text) shows a short message beside the picture.
  constructor(buttons, tell) {
    this.tell = tell;
    this.lastLink = null;
    for (const button of buttons) {
      button.addEventListener("click", (event) => {
        event.currentTarget.blur();
        if (typeof window.Module?.ccall !== "function") {
          tell("Nothing to share yet: start a game first");
          return;
        }
        window.Module.ccall("zoomling_share", null, [], []);
      });
    }
  }

  // The program's answer: link is "#r=...", recordingText the session as a script.
  async shared(link, recordingText) {
    const address = new URL(location.href);
    address.hash = "";
    this.lastLink = `${address.href}${link}`;
    const file = document.createElement("a");
    file.href = URL.createObjectURL(new Blob([recordingText], { type: "text/plain" }));
    file.download = fileName(new Date());
    file.click();
    setTimeout(() => URL.revokeObjectURL(file.href), 60000);
    let copied = true;
    try {
      await navigator.clipboard.writeText(this.lastLink);
    } catch {
      copied = false;
    }
    this.tell(
      copied
        ? `Shared: the replay link (${this.lastLink.length} characters) is on the clipboard, and the recording is offered as ${file.download}`
        : `The clipboard took no link; the recording is offered as ${file.download}`,
    );
  }
}
