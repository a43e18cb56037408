"use strict";
// Renders the popup's body. Every piece of text reaches the page through textContent, never
// as markup, so a message from the network cannot inject script or elements.

let bridge = null;
new QWebChannel(qt.webChannelTransport, (channel) => { bridge = channel.objects.bridge; });

function openExternal(url) {
  if (bridge) bridge.openExternal(String(url));
}

function element(tag, text) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  return node;
}

function link(label, url) {
  const a = element("a");
  a.href = url;
  a.addEventListener("click", (event) => { event.preventDefault(); openExternal(url); });
  appendInline(a, label);
  return a;
}

// Inline Markdown: `code`, **strong**, *emphasis* / _emphasis_, [label](url).
function appendInline(parent, text) {
  const pattern = /`([^`]+)`|\*\*(.+?)\*\*|\*(.+?)\*|_(.+?)_|\[([^\]]+)\]\(([^)\s]+)\)/;
  while (text.length > 0) {
    const match = pattern.exec(text);
    if (!match) { parent.appendChild(document.createTextNode(text)); return; }
    if (match.index > 0) parent.appendChild(document.createTextNode(text.slice(0, match.index)));
    if (match[1] !== undefined) parent.appendChild(element("code", match[1]));
    else if (match[2] !== undefined) { const n = element("strong"); appendInline(n, match[2]); parent.appendChild(n); }
    else if (match[3] !== undefined || match[4] !== undefined) {
      const n = element("em"); appendInline(n, match[3] ?? match[4]); parent.appendChild(n);
    } else parent.appendChild(link(match[5], match[6]));
    text = text.slice(match.index + match[0].length);
  }
}

function appendLines(parent, lines) {
  lines.forEach((line, i) => {
    if (i > 0) parent.appendChild(element("br"));
    appendInline(parent, line);
  });
}

function renderAnnouncement(markdown) {
  const root = document.getElementById("content");
  root.replaceChildren();
  const lines = String(markdown).replace(/\r\n?/g, "\n").split("\n");
  let paragraph = [];
  let list = null;
  const flush = () => {
    if (paragraph.length) { const p = element("p"); appendLines(p, paragraph); root.appendChild(p); }
    paragraph = [];
  };
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    if (line.startsWith("```")) {
      flush(); list = null;
      const code = [];
      for (i++; i < lines.length && !lines[i].startsWith("```"); i++) code.push(lines[i]);
      root.appendChild(element("pre", code.join("\n")));
      continue;
    }
    const heading = /^(#{1,3})\s+(.*)$/.exec(line);
    const bullet = /^\s*[-*+]\s+(.*)$/.exec(line);
    const numbered = /^\s*\d+[.)]\s+(.*)$/.exec(line);
    if (heading) {
      flush(); list = null;
      const h = element("h" + heading[1].length); appendInline(h, heading[2]); root.appendChild(h);
    } else if (bullet || numbered) {
      flush();
      const tag = bullet ? "ul" : "ol";
      if (!list || list.tagName.toLowerCase() !== tag) { list = element(tag); root.appendChild(list); }
      const item = element("li"); appendInline(item, (bullet || numbered)[1]); list.appendChild(item);
    } else if (line.trim() === "") {
      flush(); list = null;
    } else {
      list = null; paragraph.push(line);
    }
  }
  flush();
}

function renderText(text) {
  const root = document.getElementById("content");
  root.replaceChildren();
  const pre = element("div", String(text));
  pre.style.whiteSpace = "pre-wrap";
  root.appendChild(pre);
}
