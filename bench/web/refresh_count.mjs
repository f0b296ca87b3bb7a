// Counts, over `refreshes` of the browser's refreshes (requestAnimationFrame callbacks), how
// often the canvas showed the same picture at two refreshes in a row (repeated) and how many
// pictures were drawn and replaced before a refresh showed them (dropped), from the page's
// count of the picture on the canvas (Module.picturesDrawn, or window.picturesDrawn of the
// floor page). Also the refreshes' rate, the pictures' (new pictures put on the canvas a
// second) and the program's frames a second (on the page; its pace, which at a refresh rate
// below the frame rate leaves out the frames between two refreshes). Shared by the page's benchmarks.
export async function countRefreshes(page, refreshes) {
  return page.evaluate((refreshes) => new Promise((resolve) => {
    const count = () => (window.Module ? Module.picturesDrawn : window.picturesDrawn);
    const frames = () => (window.Module && Module._chromaswirler_frames_shown
                          ? Module._chromaswirler_frames_shown() : 0);
    const first = count(), firstFrame = frames();
    let last = first, seen = 0, repeated = 0, dropped = 0;
    const started = performance.now();
    function refresh() {
      const now = count();
      if (now === last) ++repeated; else dropped += now - last - 1;
      last = now;
      if (++seen < refreshes) requestAnimationFrame(refresh);
      else {
        const seconds = (performance.now() - started) / 1000;
        resolve({repeated, dropped, hz: refreshes / seconds, pictures: (now - first) / seconds,
                 frames: (frames() - firstFrame) / seconds});
      }
    }
    requestAnimationFrame(refresh);
  }), refreshes);
}
