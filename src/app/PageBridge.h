// What the browser page sees of the game it runs: once a frame the page's
// `window.brightpath` learns the frame count, the time scale, the scene and the
// level; and the page can ask where a player's finger would press a button or find
// an element, and where an object stands (its browser tests touch the screen there
// and see what came of it). Nothing of this exists on the desktop.
#pragma once

namespace bp {

class Engine;

// The engine the page talks to; null when it goes away.
void pageAttach(Engine* engine);
void pagePublishFrame(const Engine& engine, long frame);

}  // namespace bp
