// Counts, over `refreshes` of the browser's refreshes (requestAnimationFrame callbacks), how
// often the canvas showed the same picture at two refreshes in a row (repeated) and how many
// pictures were drawn and replaced before a refresh showed them (dropped), from the page's
// count of the picture on the canvas (Module.picturesDrawn, or window.picturesDrawn of the
// floor page). Also the refreshes' rate. Shared by the page's benchmarks.
export async function countRefreshes(page, refreshes) {
  return page.evaluate((refreshes) => new Promise((resolve) => {
    const count = () => (window.Module ? Module.picturesDrawn : window.picturesDrawn);
    let last = count(), seen = 0, repeated = 0, dropped = 0;
    const started = performance.now();
    function refresh() {
      const now = count();
      if (now === last) ++repeated; else dropped += now - last - 1;
      last = now;
      if (++seen < refreshes) requestAnimationFrame(refresh);
      else resolve({repeated, dropped, hz: refreshes / ((performance.now() - started) / 1000)});
    }
    requestAnimationFrame(refresh);
  }), refreshes);
}
